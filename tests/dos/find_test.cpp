/*
 * Exercises directory searches: which entries show for an attribute mask, how host names become
 * 8.3 names, how dates are packed, and which error a failing search gives. The fixture fills a
 * host folder with awkward entries such as case twins, a FIFO and a broken link, and the tests
 * build a Dos over it when their additions are in place or when later changes must be noticed.
 * Search runs a whole FindFirst and FindNext sequence into a map, while tests concerned with order
 * or error codes use the calls directly.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <map>

#include "dos_fixture.h"
#include "tests/support/trash_home.h"

namespace dos_test {
namespace {

using dos::kOk;

struct Found {
  std::uint8_t attributes;
  std::uint32_t size;
};

// Runs a search to its end and keys the entries by name, so the order they came in is lost and a
// repeated name would show once. The final code must be kNoMoreFiles, so a search that breaks off
// for another reason fails the test even when the map is empty.
std::map<std::string, Found> Search(dos::Dos& dos, const std::string& pattern, std::uint8_t mask, int* first = nullptr) {
  std::map<std::string, Found> out;
  dos::SearchRecord r;
  int rc = dos.FindFirst(pattern, mask, r);
  if (first) *first = rc;
  for (; rc == kOk; rc = dos.FindNext(r)) out[r.name] = Found{r.attributes, r.size};
  EXPECT_EQ(rc, dos::kNoMoreFiles);
  return out;
}

std::vector<std::string> Names(const std::map<std::string, Found>& found) {
  std::vector<std::string> names;
  for (const auto& [name, _] : found) names.push_back(name);
  return names;
}

class Find : public ::testing::Test {
 protected:
  Find() {
    tree.File("ART.ANS", "0123456789");
    tree.File("a.ans");  // the case twin of A.ANS
    tree.File("A.ANS");
    tree.File("readme");
    tree.File("a long name.ans");
    tree.File(".hidden.ans");
    tree.File("locked.ans");
    chmod(tree.Path("locked.ans").c_str(), 0444);
    tree.Folder("SUB/inner");
    tree.File("SUB/one.ans");
    mkfifo(tree.Path("pipe.ans").c_str(), 0644);
    // The target is never created, so the link leads nowhere.
    std::filesystem::create_symlink(tree.Path("missing"), tree.Path("broken.ans"));
  }
  TempTree tree;
};

TEST_F(Find, OrdinaryFilesAlwaysOthersByMask) {
  DosOver d(SetupFor(tree.Root()));
  std::map<std::string, Found> files = Search(d.dos, "*.*", 0);
  // The map sorts the names. A.ANS keeps its plain name, so its twin a.ans becomes A~1.ANS, and "a
  // long name.ans" loses its spaces and keeps six letters. The hidden file, the FIFO and the
  // folder need mask bits.
  EXPECT_EQ(Names(files), (std::vector<std::string>{"A.ANS", "ALONGN~1.ANS", "ART.ANS", "A~1.ANS", "LOCKED.ANS", "README"}));
  EXPECT_EQ(files["ART.ANS"].size, 10u);
  EXPECT_EQ(files["ART.ANS"].attributes, dos::kArchive);
  // The read-only bit follows from the host mode 0444.
  EXPECT_EQ(files["LOCKED.ANS"].attributes, dos::kArchive | dos::kReadOnly);

  std::map<std::string, Found> with_dirs = Search(d.dos, "*.*", dos::kDirectory);
  EXPECT_EQ(with_dirs.count("SUB"), 1u);
  EXPECT_EQ(with_dirs["SUB"].attributes, dos::kDirectory);
  EXPECT_EQ(with_dirs.count("."), 0u);  // none at a drive's root
  EXPECT_EQ(with_dirs.count(".."), 0u);
  EXPECT_EQ(with_dirs.count("HIDDEN~1.ANS"), 0u);

  std::map<std::string, Found> hidden = Search(d.dos, "*.ANS", dos::kHidden);
  // The leading dot makes the file hidden and is left out of the short name.
  EXPECT_EQ(hidden["HIDDEN~1.ANS"].attributes, dos::kHidden | dos::kArchive);

  // The FIFO is a system file; the broken link is not there at all.
  std::map<std::string, Found> all = Search(d.dos, "*.*", dos::kHidden | dos::kSystem | dos::kDirectory);
  EXPECT_EQ(all["PIPE.ANS"].attributes, dos::kSystem);
  EXPECT_EQ(all.count("BROKEN.ANS"), 0u);
  // Refusal matters here: opening a FIFO for reading on the host would normally wait until a
  // writer appears.
  EXPECT_EQ(d.dos.Open("PIPE.ANS", dos::OpenMode::Read).error, dos::kAccessDenied);
}

TEST_F(Find, DotsInSubdirectoriesAndDirectoryParts) {
  DosOver d(SetupFor(tree.Root()));
  EXPECT_EQ(Names(Search(d.dos, "C:\\SUB\\*.*", dos::kDirectory)), (std::vector<std::string>{".", "..", "INNER", "ONE.ANS"}));
  EXPECT_EQ(Names(Search(d.dos, "sub\\*.ans", 0)), (std::vector<std::string>{"ONE.ANS"}));
  ASSERT_EQ(d.dos.ChangeDirectory("SUB"), kOk);
  // The calls are used directly because the map in Search would sort the names and hide the order
  // being checked.
  dos::SearchRecord r;
  ASSERT_EQ(d.dos.FindFirst("*.*", dos::kDirectory, r), kOk);
  EXPECT_EQ(r.name, ".");  // "." and ".." come first
  ASSERT_EQ(d.dos.FindNext(r), kOk);
  EXPECT_EQ(r.name, "..");
  EXPECT_EQ(r.attributes, dos::kDirectory);
  EXPECT_EQ(Names(Search(d.dos, "..\\ART.*", 0)), (std::vector<std::string>{"ART.ANS"}));
}

TEST_F(Find, ErrorsForNoMatchAndBadPaths) {
  DosOver d(SetupFor(tree.Root()));
  dos::SearchRecord r;
  EXPECT_EQ(d.dos.FindFirst("*.XYZ", 0, r), dos::kNoMoreFiles);
  // The name exists, but without kDirectory in the mask it counts as no match, not as an error of
  // its own.
  EXPECT_EQ(d.dos.FindFirst("SUB", 0, r), dos::kNoMoreFiles);  // a directory, not asked for
  EXPECT_EQ(d.dos.FindFirst("NOPE\\*.*", 0, r), dos::kPathNotFound);
  EXPECT_EQ(d.dos.FindFirst("Q:\\*.*", 0, r), dos::kInvalidDrive);
  EXPECT_EQ(d.dos.FindFirst("A+B.*", 0, r), dos::kPathNotFound);
  // After a failed FindFirst the record must hold nothing to continue from.
  EXPECT_EQ(d.dos.FindNext(r), dos::kNoMoreFiles);
  // Exactly one match: find first succeeds, find next reports no more.
  ASSERT_EQ(d.dos.FindFirst("ART.ANS", 0, r), kOk);
  EXPECT_EQ(d.dos.FindNext(r), dos::kNoMoreFiles);
}

TEST_F(Find, DateAndTimePacked) {
  std::tm local{};
  local.tm_year = 1997 - 1900;
  local.tm_mon = 2;
  local.tm_mday = 4;
  local.tm_hour = 21;
  local.tm_min = 7;
  local.tm_sec = 33;
  // A value of -1 lets mktime decide on summer time, so the stamp reads 21:07:33 local time in the
  // zone of the machine.
  local.tm_isdst = -1;
  timespec times[2] = {{mktime(&local), 0}, {mktime(&local), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, tree.Path("ART.ANS").c_str(), times, 0), 0);
  DosOver d(SetupFor(tree.Root()));
  dos::SearchRecord r;
  ASSERT_EQ(d.dos.FindFirst("ART.ANS", 0, r), kOk);
  // Years count from 1980 and tm_mon from 0, so month 2 is packed as 3: 17 * 512 + 3 * 32 + 4 =
  // 8804.
  EXPECT_EQ(r.date, ((1997 - 1980) << 9) | (3 << 5) | 4);
  // Seconds are stored in units of two, so 33 becomes 16 and would read back as 32: 21 * 2048 + 7
  // * 32 + 16 = 43248.
  EXPECT_EQ(r.time, (21 << 11) | (7 << 5) | 16);
  EXPECT_EQ(dos::PackDate({1975, 5, 5, 0}), (0 << 9) | (1 << 5) | 1);  // before 1980: its first day
}

TEST_F(Find, NonAsciiNamesThroughCp437) {
  // The two bytes are the UTF-8 form of an accented small e. In code page 437 its capital is 0x90,
  // which the upper-cased DOS name carries. The name gets a number although it would fit in 8.3.
  tree.File("caf\xC3\xA9.ans", "abc");
  DosOver d(SetupFor(tree.Root()));
  std::map<std::string, Found> found = Search(d.dos, "CAF*.*", 0);
  ASSERT_EQ(Names(found), (std::vector<std::string>{"CAF\x90~1.ANS"}));
  dos::Result<dos::Handle> h = d.dos.Open("caf\x90~1.ans", dos::OpenMode::Read);
  ASSERT_EQ(h.error, kOk);
  EXPECT_EQ(d.dos.FileSize(h.value).value, 3u);
  d.dos.Close(h.value);
}

TEST_F(Find, ShortNamesStayWhileTheFolderDoesNotChange) {
  DosOver d(SetupFor(tree.Root()));
  std::vector<std::string> first = Names(Search(d.dos, "*.*", 0));
  std::vector<std::string> again = Names(Search(d.dos, "*.*", 0));
  EXPECT_EQ(first, again);
  // A second Dos has no memory of the first one's names, so the numbering must follow from the
  // folder's contents alone.
  DosOver fresh(SetupFor(tree.Root()));
  EXPECT_EQ(Names(Search(fresh.dos, "*.*", 0)), first);
}

TEST_F(Find, ListingFollowsOurOwnChanges) {
  test_support::ScopedTrashHome trash;
  DosOver d(SetupFor(tree.Root()));
  // Searching before the file exists gives the Dos a chance to keep a listing, which Create and
  // then Erase must not leave out of date.
  ASSERT_EQ(Search(d.dos, "NEW.TXT", 0).size(), 0u);
  dos::Result<dos::Handle> h = d.dos.Create("new.txt");
  ASSERT_EQ(h.error, kOk);
  d.dos.Close(h.value);
  EXPECT_EQ(Search(d.dos, "NEW.TXT", 0).size(), 1u);
  ASSERT_EQ(d.dos.Erase("NEW.TXT"), kOk);
  EXPECT_EQ(Search(d.dos, "NEW.TXT", 0).size(), 0u);
}

TEST_F(Find, UnreadableFolderIsASearchError) {
  if (RunningAsRoot()) GTEST_SKIP() << "permissions do not stop root from reading a folder";
  tree.Folder("closed");
  chmod(tree.Path("closed").c_str(), 0);
  DosOver d(SetupFor(tree.Root()));
  dos::SearchRecord r;
  // An unreadable folder must not look like an empty one, which would give kNoMoreFiles.
  EXPECT_EQ(d.dos.FindFirst("CLOSED\\*.*", dos::kDirectory, r), dos::kAccessDenied);
}

TEST_F(Find, VanishedCurrentFolderIsASearchError) {
  DosOver d(SetupFor(tree.Root()));
  ASSERT_EQ(d.dos.ChangeDirectory("SUB\\INNER"), kOk);
  // The folder is removed on the host behind the Dos's back.
  std::filesystem::remove(tree.Path("SUB/inner"));
  dos::SearchRecord r;
  EXPECT_EQ(d.dos.FindFirst("*.*", dos::kDirectory, r), dos::kPathNotFound);
  // The current directory is still remembered after its folder is gone, so ".." can lead from it
  // to the parent that exists.
  EXPECT_EQ(d.dos.GetCurrentDirectory().value, "C:\\SUB\\INNER");
  EXPECT_EQ(d.dos.ChangeDirectory(".."), kOk);
}

TEST_F(Find, SocketIsNoOrdinaryFile) {
  std::string path = tree.Path("s.ans");
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path must be shorter than the array, so that the zero-filled address keeps a terminating
  // zero after the copy.
  if (path.size() >= sizeof address.sun_path) GTEST_SKIP() << "temporary folder path too long for a socket";
  path.copy(address.sun_path, path.size());
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  // Binding is what creates the socket's entry in the folder.
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  DosOver d(SetupFor(tree.Root()));
  EXPECT_EQ(Search(d.dos, "S.ANS", 0).size(), 0u);
  EXPECT_EQ(d.dos.Open("S.ANS", dos::OpenMode::Read).error, dos::kAccessDenied);
  close(fd);
}

}  // namespace
}  // namespace dos_test
