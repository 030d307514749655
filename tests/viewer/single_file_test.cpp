// Single-file mode: an argument that names exactly one file is shown and the program ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include "display_fixture.h"
#include "pc/runtime_stop.h"
#include "viewer/startup.h"

namespace {

using namespace viewer_test;

std::string Current(dos::Dos& dos) { return dos::IoCheck(dos.GetCurrentDirectory(), "test"); }

struct Ended {
  int code = -1;
  std::string place;
};

Ended RunStartUp(ViewerRig& rig) {
  Ended ended;
  try {
    viewer::StartUp(rig.state);
  } catch (const pc::ProgramExit& exit) {
    ended.code = exit.code;
  } catch (const pc::RuntimeStop& stop) {
    ended.code = stop.code;
    ended.place = stop.place;
  }
  return ended;
}

TEST(SingleFile, ShowsTheFileAndEndsWithTheStartRestored) {
  Folder c;
  c.Folder("ART");
  c.File("ART/PIC.ANS", Rows(40));
  c.File("ART/OTHER.TXT", "x");
  ViewerRig rig(c, {}, c.Path("ART"));
  rig.state.Arguments = {"PIC.ANS"};
  rig.keys.At(500, kEscape);
  const Ended ended = RunStartUp(rig);
  EXPECT_EQ(ended.code, 0);
  EXPECT_EQ(rig.state.SelectedName.View(), "PIC.ANS");
  EXPECT_EQ(rig.ansi.VirtualHeight, 40) << "drawn";
  EXPECT_GT(rig.Positions().size(), 30u) << "glided";
  EXPECT_EQ(Current(rig.dos), "C:\\ART");
  EXPECT_EQ(rig.machine->VideoMode(), 3);
  EXPECT_EQ(rig.machine->GetCrtc().CursorStart(), 7);
  EXPECT_EQ(rig.machine->GetCrtc().CursorEnd(), 8);
}

TEST(SingleFile, AMaskMatchingOneFileShowsThatFile) {
  Folder c;
  c.File("ONLY.ANS", Rows(3));
  ViewerRig rig(c);
  rig.state.Arguments = {"*.ANS"};
  rig.keys.At(10, kEnter);
  EXPECT_EQ(RunStartUp(rig).code, 0);
  EXPECT_EQ(rig.state.SelectedName.View(), "ONLY.ANS");
}

TEST(SingleFile, ALongPathOpensTheFileFromItsDirectory) {
  Folder c;
  c.File("EXAMPLES/DEEP/TALL.ANS", Rows(30));
  ViewerRig rig(c);
  rig.state.Arguments = {"C:\\EXAMPLES\\DEEP\\TALL.ANS"};  // 25 characters
  rig.keys.At(200, kEscape);
  EXPECT_EQ(RunStartUp(rig).code, 0);
  EXPECT_EQ(rig.ansi.VirtualHeight, 30);
  EXPECT_EQ(Current(rig.dos), "C:\\") << "the start directory again";
}

TEST(SingleFile, AFileThatCannotBeReadStops) {
  Folder c;
  c.File("LOCKED.ANS", "x");
  std::filesystem::permissions(c.Path("LOCKED.ANS"), std::filesystem::perms::none);
  if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
  ViewerRig rig(c);
  rig.state.Arguments = {"LOCKED.ANS"};
  const Ended ended = RunStartUp(rig);
  EXPECT_NE(ended.code, 0);
  EXPECT_EQ(ended.place, "DisplayFile");
}

}  // namespace
