// libs: vorla_viewer
// seeds: examples/*.ans art/*.ans
// dict: ansi.dict
//
// Any bytes as the one file of a folder the browser lists: the browser draws its rows,
// which probes the file for a SAUCE record and writes its title and author through the
// console as they are (control characters act as controls), then Escape leaves.
#include <cstring>

#include "ansi/ansi_interpreter.h"
#include "console/console.h"
#include "dos/dos.h"
#include "pc/machine.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/viewer_over_folder.h"
#include "viewer/browser.h"
#include "viewer/browser_window.h"
#include "viewer/catalog.h"
#include "viewer/viewer.h"

namespace {

class EscapeKey final : public pc::Frontend {
 public:
  void OnKeyLook(pc::Machine& machine) override {
    if (!typed_) typed_ = machine.Keyboard().Push({27, 0x01});
  }
  void WaitForKey(pc::Machine& machine, pc::Nanos deadline, bool blocking) override {
    FUZZ_CHECK(!blocking || !typed_);  // the browser asks again after Escape
    machine.GetClock().SleepUntil(deadline);
  }

 private:
  bool typed_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& folder = fuzz::ScratchFolder();
  folder.File("art.ans", std::string_view(reinterpret_cast<const char*>(data), size));

  EscapeKey keys;
  fuzz::ViewerOverFolder rig(folder.Path(), keys);
  viewer::Viewer& viewer = rig.viewer;
  viewer.FileMask = "*.*";
  viewer.LastDrive = 'C';
  viewer::ScanCatalog(viewer.Catalog, rig.dos, viewer.FileMask, viewer.LastDrive);
  FUZZ_CHECK(viewer.Catalog.CatalogCount == 4);  // ART.ANS, A:, B:, C:

  viewer::BrowseCatalog(viewer);
  FUZZ_CHECK(viewer.SelectedName.View() == "*");

  const viewer::CatalogEntry& entry = viewer.Catalog[0];
  const bool sauce = size > viewer::SauceRecord::kSize && std::memcmp(data + size - 128, "SAUCE", 5) == 0;
  FUZZ_CHECK(entry.SauceProbed == 1);
  FUZZ_CHECK((entry.Kind == viewer::EntryKind::SauceFile) == sauce);
  if (sauce) FUZZ_CHECK(std::memcmp(entry.Sauce.Bytes.data(), data + size - 128, 128) == 0);
  FUZZ_CHECK(viewer::RowText(entry).size() == viewer::kRowTextLength);
  return 0;
}
