# The Debian package: `cpack -G DEB` in the build folder makes vorla_VERSION_ARCH.deb
# with everything `cmake --install` installs. Its dependencies come from the programs'
# shared libraries (dpkg-shlibdeps), plus SDL2 and libarchive, which the programs load
# only when a window or the sound device is used or a pack is opened (so dpkg-shlibdeps
# cannot see them; 3.4.0 is the first libarchive with every function the services use),
# and fonts-pc, whose copyright the built-in VGA font comes under.
set(VORLA_PACKAGE_MAINTAINER "vorla developers <vorla@example.org>"
    CACHE STRING "The Debian package's Maintainer field")

set(_doc ${CMAKE_INSTALL_DOCDIR})  # share/doc/vorla
install(FILES ${CMAKE_SOURCE_DIR}/docs/package/copyright DESTINATION ${_doc})
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${_doc})
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/package/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/package
  COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/docs/package/changelog > ${CMAKE_BINARY_DIR}/package/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/docs/package/changelog)
add_custom_target(vorla_package_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/package/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/package/changelog.gz DESTINATION ${_doc})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorla)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${VORLA_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ANSI art viewer and membership form of an art group's release pack")
set(CPACK_PACKAGE_DESCRIPTION "vorlascope shows ANSI art files with a file browser, SAUCE titles,
smooth scrolling with momentum, iCE colour and FM music; vorlapp is the
group's animated membership application form. Both were DOS programs for
a VGA PC with an OPL2 card and run here on an emulated one: in the
terminal, in an SDL window, or headless for scripts and tests.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-pc, libsdl2-2.0-0, libarchive13 (>= 3.4.0)")
# LPT1 goes to the print spooler when there is one.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups-bsd | lpr")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
