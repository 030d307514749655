// A host without libarchive: this program's archive functions look for a library that is
// not there. Packs still show as folders (told by their names), but none can be entered
// or read; each attempt fails with the error of an archive that cannot be read, and the
// rest of the drive works.
#include <gtest/gtest.h>

#include <filesystem>

#include "dos/archive_reader.h"
#include "dos/dos.h"
#include "tests/support/dos_setup.h"
#include "tests/support/temp_tree.h"

namespace {

constexpr const char* kPack = VORLA_SOURCE_DIR "/examples/vorla-24.zip";

TEST(WithoutLibarchive, PacksCannotBeEnteredAndTheRestWorks) {
  test_support::TempTree tree;
  std::filesystem::copy_file(kPack, tree.Path("pack.zip"));
  tree.File("plain.ans", "plain");
  dos::HostSetup host = test_support::DriveCSetup(tree.Path());
  host.drives.emplace_back('D', kPack);
  auto machine = pc::Machine::Virtual();
  dos::Dos dos(*machine, host);

  dos::SearchRecord r;
  ASSERT_EQ(dos.FindFirst("PACK.ZIP", dos::kDirectory, r), dos::kOk);
  EXPECT_EQ(r.attributes & dos::kDirectory, dos::kDirectory) << "still listed as a pack";
  EXPECT_EQ(dos.ChangeDirectory("PACK.ZIP"), dos::kReadFault);
  EXPECT_EQ(dos.GetCurrentDirectory().value, "C:\\");
  EXPECT_EQ(dos.FindFirst("PACK.ZIP\\*.*", dos::kDirectory, r), dos::kReadFault);
  EXPECT_EQ(dos.Open("PACK.ZIP\\VORLA.ANS", dos::OpenMode::Read).error, dos::kReadFault);
  EXPECT_EQ(dos.FindFirst("D:\\*.*", dos::kDirectory, r), dos::kDriveNotReady) << "a drive mapped to a pack";
  EXPECT_EQ(dos.ChangeDirectory("D:\\"), dos::kDriveNotReady);

  dos::Result<dos::Handle> plain = dos.Open("PLAIN.ANS", dos::OpenMode::Read);
  ASSERT_TRUE(plain.ok());
  std::uint8_t bytes[8];
  EXPECT_EQ(dos.Read(plain.value, bytes).value, 5u);
  dos.Close(plain.value);

  const std::string why = dos::ArchiveLibraryError();
  EXPECT_NE(why.find("the archive library cannot be loaded (libvorla-missing.so.0"), std::string::npos) << why;
  EXPECT_NE(why.find("install the libarchive13 package)"), std::string::npos) << why;
}

}  // namespace
