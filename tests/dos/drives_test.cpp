#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "dos_fixture.h"
#include "tests/support/trash_home.h"

namespace dos_test {
namespace {

using dos::kInvalidDrive;
using dos::kOk;
using dos::kPathNotFound;

class Drives : public ::testing::Test {
 protected:
  Drives() {
    tree.Folder("home/art/long folder name");
    tree.Folder("data");
    tree.File("home/art/x.ans");
    tree.File("data/readme.txt");
    host = SetupFor(tree.Path("home"));
    host.drives.push_back({'D', tree.Path("data")});
  }
  TempTree tree;
  dos::HostSetup host;
};

TEST_F(Drives, StartsInTheDirectoryOfTheHostFolder) {
  host.start_folder = tree.Path("home/art");
  DosOver d(host);
  EXPECT_EQ(d.dos.CurrentDrive(), 'C');
  EXPECT_EQ(d.dos.GetCurrentDirectory().value, "C:\\ART");
  host.start_folder = tree.Path("data");
  DosOver e(host);
  EXPECT_EQ(e.dos.CurrentDrive(), 'D');
  EXPECT_EQ(e.dos.GetCurrentDirectory().value, "D:\\");
}

TEST_F(Drives, AGeneratedNameStaysWhileOtherEntriesComeAndGo) {
  tree.File("home/art/long folder name/inside.ans");
  host.start_folder = tree.Path("home/art/long folder name");
  DosOver d(host);
  const std::string start = d.dos.GetCurrentDirectory().value;
  EXPECT_EQ(start, "C:\\ART\\LONGFO~1");
  // A sibling that sorts first and would take ~1 in a fresh listing.
  tree.Folder("home/art/long folder a");
  EXPECT_EQ(d.dos.ChangeDirectory("C:\\"), kOk);
  EXPECT_EQ(d.dos.ChangeDirectory(start), kOk);
  EXPECT_EQ(d.dos.GetCurrentDirectory().value, start);
  dos::SearchRecord found;
  EXPECT_EQ(d.dos.FindFirst("INSIDE.ANS", 0, found), kOk);  // the same folder as before
  EXPECT_EQ(d.dos.ChangeDirectory(".."), kOk);
  EXPECT_EQ(d.dos.FindFirst("LONGFO~2", dos::kDirectory, found), kOk);
}

TEST_F(Drives, ChangeDirectoryForms) {
  DosOver d(host);
  dos::Dos& dos = d.dos;
  EXPECT_EQ(dos.GetCurrentDirectory().value, "C:\\");
  EXPECT_EQ(dos.ChangeDirectory(""), kOk);
  EXPECT_EQ(dos.GetCurrentDirectory().value, "C:\\");
  EXPECT_EQ(dos.ChangeDirectory("art"), kOk);
  EXPECT_EQ(dos.GetCurrentDirectory().value, "C:\\ART");
  EXPECT_EQ(dos.ChangeDirectory("LONGFO~1"), kOk);
  EXPECT_EQ(dos.GetCurrentDirectory().value, "C:\\ART\\LONGFO~1");
  EXPECT_EQ(dos.ChangeDirectory(".."), kOk);
  EXPECT_EQ(dos.GetCurrentDirectory().value, "C:\\ART");
  EXPECT_EQ(dos.ChangeDirectory("D:"), kOk);  // the drive alone: its remembered directory
  EXPECT_EQ(dos.CurrentDrive(), 'D');
  EXPECT_EQ(dos.GetCurrentDirectory('C').value, "C:\\ART");
  EXPECT_EQ(dos.ChangeDirectory("c:"), kOk);
  EXPECT_EQ(dos.GetCurrentDirectory().value, "C:\\ART");
  EXPECT_EQ(dos.ChangeDirectory("\\"), kOk);
  EXPECT_EQ(dos.GetCurrentDirectory().value, "C:\\");
  EXPECT_EQ(dos.ChangeDirectory("C:\\ART\\"), kOk);
  EXPECT_EQ(dos.GetCurrentDirectory().value, "C:\\ART");
  EXPECT_EQ(dos.ChangeDirectory("Q:\\"), kInvalidDrive);
  EXPECT_EQ(dos.ChangeDirectory("NOWHERE"), kPathNotFound);
  EXPECT_EQ(dos.ChangeDirectory("X.ANS"), kPathNotFound);  // a file is no directory
  EXPECT_EQ(dos.GetCurrentDirectory().value, "C:\\ART");
  EXPECT_EQ(dos.GetCurrentDirectory('Q').error, kInvalidDrive);
}

TEST_F(Drives, NamesCannotLeaveTheDrive) {
  test_support::ScopedTrashHome trash;
  DosOver d(host);
  dos::Dos& dos = d.dos;
  ASSERT_EQ(dos.ChangeDirectory("ART"), kOk);
  for (const char* escape : {"..\\..", "..\\..\\..\\etc", "\\..", "/", "/etc", "..\\../..", "C:..\\.."}) {
    EXPECT_NE(dos.ChangeDirectory(escape), kOk) << escape;
  }
  EXPECT_EQ(dos.GetCurrentDirectory().value, "C:\\ART");
  for (const char* escape : {"/etc/passwd", "..\\..\\..\\..\\etc\\passwd", "\\..\\DATA\\README.TXT", "a/b",
                             "..\\..\\..\\..\\..\\..\\..\\..\\etc\\hostname"}) {
    EXPECT_NE(dos.Open(escape, dos::OpenMode::Read).error, kOk) << escape;
    EXPECT_NE(dos.Create(escape).error, kOk) << escape;
    EXPECT_NE(dos.Erase(escape), kOk) << escape;
  }
}

TEST_F(Drives, LinksLeavingTheDriveAreNotThere) {
  std::filesystem::create_directory_symlink(tree.Path("data"), tree.Path("home/out"));
  std::filesystem::create_symlink(tree.Path("data/readme.txt"), tree.Path("home/outfile.txt"));
  std::filesystem::create_directory_symlink(tree.Path("home/art"), tree.Path("home/inside"));
  DosOver d(host);
  dos::Dos& dos = d.dos;
  EXPECT_EQ(dos.ChangeDirectory("OUT"), kPathNotFound);
  EXPECT_EQ(dos.Open("OUTFILE.TXT", dos::OpenMode::Read).error, dos::kFileNotFound);
  EXPECT_EQ(dos.ChangeDirectory("INSIDE"), kOk);
  dos::SearchRecord r;
  std::vector<std::string> names;
  for (int rc = dos.FindFirst("C:\\*.*", dos::kDirectory, r); rc == kOk; rc = dos.FindNext(r)) names.push_back(r.name);
  EXPECT_EQ(names, (std::vector<std::string>{"ART", "INSIDE"}));
}

TEST_F(Drives, DiskSpaceOfMappedDrivesOnly) {
  DosOver d(host);
  EXPECT_GT(d.dos.DiskSize('C'), 0);
  EXPECT_GE(d.dos.DiskFree('d'), 0);
  EXPECT_LE(d.dos.DiskFree('C'), d.dos.DiskSize('C'));
  EXPECT_EQ(d.dos.DiskSize('E'), -1);
  EXPECT_EQ(d.dos.DiskFree('E'), -1);
  host.drives.push_back({'F', tree.Path("gone")});
  DosOver e(host);
  EXPECT_EQ(e.dos.DiskSize('F'), -1);
  EXPECT_EQ(e.dos.ChangeDirectory("F:"), dos::kDriveNotReady);
}

TEST_F(Drives, HostPathsBothWays) {
  DosOver d(host);
  EXPECT_EQ(d.dos.HostPath("c:\\art\\X.ANS").value, tree.Path("home/art/x.ans"));
  EXPECT_EQ(d.dos.DosPathForHost(tree.Path("home/art/long folder name")).value, "C:\\ART\\LONGFO~1");
  EXPECT_EQ(d.dos.DosPathForHost(tree.Path("data/readme.txt")).value, "D:\\README.TXT");
  EXPECT_EQ(d.dos.DosPathForHost("/").error, dos::kFileNotFound);
}

}  // namespace
}  // namespace dos_test
