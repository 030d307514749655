/*
 * Builds folders on the host, scans them through an emulated DOS and checks what the catalog
 * holds: directories, then files that match the mask, then drives, with a limit on the first two
 * together. A scan leaves files unprobed; ProbeSauce then looks at one entry, turns it into a
 * SAUCE file if its end holds a record, and marks it so that it is not read again before the next
 * scan. The tests therefore scan first and probe afterwards, often changing the host folder in
 * between. The shared fixture supplies the folder, the DOS and the catalog.
 */
#include "viewer/catalog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "pc/runtime_stop.h"
#include "tests/viewer/catalog_fixture.h"

namespace viewer {
namespace {

using testing::DosOver;
using testing::SauceBytes;
using testing::TempFolder;

class CatalogTest : public ::testing::Test {
 protected:
  // Scans into the same catalog each time, so a test that calls it twice also checks that nothing
  // of the earlier scan remains.
  void Scan(std::string_view mask = "*.*", char lastDrive = 'C') {
    ScanCatalog(catalog, *env.dos, mask, lastDrive);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (int i = 0; i < catalog.CatalogCount; ++i) names.push_back(catalog[i].Name.Str());
    return names;
  }
  std::vector<std::string> NamesOf(EntryKind kind) const {
    std::vector<std::string> names;
    for (int i = 0; i < catalog.CatalogCount; ++i) {
      if (catalog[i].Kind == kind) names.push_back(catalog[i].Name.Str());
    }
    return names;
  }

  // The order of these members matters: env maps folder as drive C: while it is constructed, and
  // it is destroyed before the folder is removed.
  TempFolder folder;
  DosOver env{folder};
  Catalog catalog;
};

TEST_F(CatalogTest, DirectoriesThenFilesThenDrivesEachInByteOrder) {
  // The names are created out of order, so the sorting has to come from the scan. The underscore,
  // 5Fh, comes after Z, 5Ah, which puts _DIR and _X.ANS last in their groups.
  for (const char* d : {"ZDIR", "ADIR", "1DIR", "_DIR"}) folder.Folder(d);
  for (const char* f : {"B.ANS", "AB.ANS", "A.ANS", "9.TXT", "_X.ANS", "A"}) folder.File(f);
  Scan();
  // The root has neither "." nor ".."; digits sort before letters, "." before "B",
  // a prefix before the longer name.
  EXPECT_EQ(Names(), (std::vector<std::string>{"1DIR", "ADIR", "ZDIR", "_DIR", "9.TXT", "A", "A.ANS", "AB.ANS",
                                               "B.ANS", "_X.ANS", "A:", "B:", "C:"}));
  EXPECT_EQ(NamesOf(EntryKind::DirectoryEntry).size(), 4u);
  EXPECT_EQ(NamesOf(EntryKind::PlainFile).size(), 6u);
  EXPECT_EQ(NamesOf(EntryKind::DriveEntry), (std::vector<std::string>{"A:", "B:", "C:"}));
  for (int i = 0; i < catalog.CatalogCount; ++i) {
    if (catalog[i].Kind == EntryKind::PlainFile) {
      EXPECT_EQ(catalog[i].SauceProbed, 0);
    }
  }
  // Slots beyond the count must be marked empty, not left with old contents.
  for (std::size_t i = catalog.CatalogCount; i < kCatalogSlots; ++i) {
    EXPECT_EQ(catalog[i].Kind, EntryKind::EmptySlot);
  }
}

// ".." leads because the dot, 2Eh, sorts before the digits, which begin at 30h. The entry "." is
// not listed.
TEST_F(CatalogTest, SubdirectoryListsParentFirst) {
  folder.Folder("ART/SUB");
  folder.Folder("ART/123");
  folder.File("ART/X.ANS");
  ASSERT_EQ(env.dos->ChangeDirectory("ART"), 0);
  Scan("*.*", 'A');
  EXPECT_EQ(Names(), (std::vector<std::string>{"..", "123", "SUB", "X.ANS", "A:"}));
  EXPECT_EQ(catalog[0].Kind, EntryKind::DirectoryEntry);
}

// OLD.ANS would match the mask and PICS would not, yet both directories appear; among the files,
// TWO.TXT and README drop out.
TEST_F(CatalogTest, MaskSelectsFilesButNeverDirectories) {
  for (const char* d : {"PICS", "OLD.ANS"}) folder.Folder(d);
  for (const char* f : {"ONE.ANS", "TWO.TXT", "THREE.ANS", "README"}) folder.File(f);
  Scan("*.ANS", 'C');
  EXPECT_EQ(Names(), (std::vector<std::string>{"OLD.ANS", "PICS", "ONE.ANS", "THREE.ANS", "A:", "B:", "C:"}));
}

TEST_F(CatalogTest, ReadOnlyFilesAreListed) {
  folder.File("RO.ANS");
  // Without owner write permission the file is read-only, and the scan must still include it.
  std::filesystem::permissions(folder.Root() / "RO.ANS", std::filesystem::perms::owner_read);
  Scan("*.*", 'A');
  EXPECT_EQ(Names(), (std::vector<std::string>{"RO.ANS", "A:"}));
}

TEST_F(CatalogTest, HiddenAndSpecialEntriesAreNotListed) {
  folder.File(".HIDDEN");
  folder.Folder(".HIDDIR");
  ASSERT_EQ(mkfifo((folder.Root() / "PIPE.ANS").c_str(), 0644), 0);  // a system entry to DOS
  folder.File("SEEN.ANS");
  Scan("*.*", 'A');
  EXPECT_EQ(Names(), (std::vector<std::string>{"SEEN.ANS", "A:"}));
}

TEST_F(CatalogTest, EmptyFolderGivesDrivesAlone) {
  struct Case {
    char lastDrive;
    // The count runs from A: to the last drive inclusive, and a lower-case letter counts like its
    // capital: 'd' gives 4. Going from 26 drives to 4 also shows that the catalog shrinks on a
    // rescan.
    std::size_t drives;
  } cases[] = {{'A', 1}, {'D', 4}, {'Z', 26}, {'d', 4}};
  for (const Case& c : cases) {
    Scan("*.*", c.lastDrive);
    ASSERT_EQ(catalog.CatalogCount, c.drives) << c.lastDrive;
    EXPECT_EQ(catalog[0].Name.View(), "A:");
    EXPECT_EQ(catalog[c.drives - 1].Name.Str(), std::string(1, static_cast<char>('A' + c.drives - 1)) + ":");
  }
}

TEST_F(CatalogTest, FolderThatVanishedGivesDrivesAlone) {
  folder.Folder("GONE");
  folder.File("GONE/X.ANS");
  ASSERT_EQ(env.dos->ChangeDirectory("GONE"), 0);
  // The folder is removed on the host while DOS still has it as the current directory; the search
  // finds nothing, and the drives must be added all the same.
  std::filesystem::remove_all(folder.Root() / "GONE");
  Scan("*.*", 'B');
  EXPECT_EQ(Names(), (std::vector<std::string>{"A:", "B:"}));
}

TEST_F(CatalogTest, DirectoriesAloneCanFillTheLimit) {
  // 230 directories against a limit of 225 leave 5 out, and AAA.ANS finds no room. The drives come
  // on top of the limit: with D: as the last one they take slots 225 to 228, and 229 is the first
  // empty slot.
  for (int i = 229; i >= 0; --i) {
    char name[8];
    std::snprintf(name, sizeof name, "D%03d", i);
    folder.Folder(name);
  }
  folder.File("AAA.ANS");
  Scan("*.*", 'D');
  ASSERT_EQ(catalog.CatalogCount, kCatalogScanLimit + 4);
  const std::vector<std::string> dirs = NamesOf(EntryKind::DirectoryEntry);
  EXPECT_EQ(dirs.size(), kCatalogScanLimit);
  EXPECT_TRUE(std::is_sorted(dirs.begin(), dirs.end()));
  EXPECT_TRUE(NamesOf(EntryKind::PlainFile).empty());
  EXPECT_EQ(catalog[225].Name.View(), "A:");
  EXPECT_EQ(catalog[228].Name.View(), "D:");
  EXPECT_EQ(catalog[229].Kind, EntryKind::EmptySlot);
}

TEST_F(CatalogTest, FilesFillWhatTheDirectoriesLeave) {
  for (int i = 0; i < 200; ++i) folder.Folder("D" + std::to_string(i));
  for (int i = 0; i < 40; ++i) folder.File("F" + std::to_string(i) + ".ANS");
  Scan("*.*", 'Z');
  // 200 directories leave 225 - 200 = 25 places for the 40 files, and 26 drives bring the total to
  // 251. The files therefore start at index 200 and Z: is at 250.
  ASSERT_EQ(catalog.CatalogCount, 251);  // the largest catalog there can be
  const std::vector<std::string> files = NamesOf(EntryKind::PlainFile);
  EXPECT_EQ(NamesOf(EntryKind::DirectoryEntry).size(), 200u);
  EXPECT_EQ(files.size(), 25u);
  EXPECT_TRUE(std::is_sorted(files.begin(), files.end()));
  EXPECT_EQ(catalog[200].Kind, EntryKind::PlainFile);
  EXPECT_EQ(catalog[250].Name.View(), "Z:");
}

TEST_F(CatalogTest, RescanForgetsEveryProbe) {
  folder.File("ART.ANS", "picture" + SauceBytes("Title", "Author"));
  Scan("*.*", 'A');
  ProbeSauce(catalog[0], *env.dos);
  ASSERT_EQ(catalog[0].Kind, EntryKind::SauceFile);
  // The second scan must undo both effects of the probe, the kind and the mark; otherwise a file
  // changed in between would keep its old record.
  Scan("*.*", 'A');
  EXPECT_EQ(catalog[0].Kind, EntryKind::PlainFile);
  EXPECT_EQ(catalog[0].SauceProbed, 0);
}

TEST(ShiftEntriesDown, MovesEverySlotFromPUpByOne) {
  Catalog catalog;
  // Each slot is named after its own index, so a name shows which slot it was copied from.
  for (std::size_t i = 0; i < kCatalogSlots; ++i) catalog[i].Name = std::to_string(i);
  ShiftEntriesDown(catalog, 3);
  EXPECT_EQ(catalog[2].Name.View(), "2");
  EXPECT_EQ(catalog[3].Name.View(), "3");  // still there until the new entry is copied in
  EXPECT_EQ(catalog[4].Name.View(), "3");
  // Copying upward from slot 3 would spread "3" over the slots above it; finding "99" here shows
  // that each slot received its neighbour's old name.
  EXPECT_EQ(catalog[100].Name.View(), "99");
  EXPECT_EQ(catalog[255].Name.View(), "254");  // the old slot 255 is lost
  // Slot 254 already holds "253" from the first shift, so 255 now receives that and "254" is lost.
  ShiftEntriesDown(catalog, 254);  // the highest p: one copy, 254 to 255
  EXPECT_EQ(catalog[255].Name.View(), "253");
  EXPECT_EQ(catalog[254].Name.View(), "253");
  EXPECT_EQ(catalog[253].Name.View(), "252");
}

// ---------------------------------------------------------------- SAUCE probe

struct SauceCase {
  // Used as the suffix of the test's name, so it may hold only letters and digits.
  const char* name;
  std::string bytes;
  EntryKind kind;
};

std::string Filler(std::size_t n) { return std::string(n, 'a'); }

// CatalogTest already derives from Test, so the parameter comes through WithParamInterface, which
// doesn't bring in a second Test base.
class SauceProbeTest : public CatalogTest, public ::testing::WithParamInterface<SauceCase> {};

TEST_P(SauceProbeTest, RecognisesTheRecordOnlyInTheLast128Bytes) {
  const SauceCase& c = GetParam();
  folder.File("ART.ANS", c.bytes);
  Scan("*.*", 'A');
  ASSERT_EQ(catalog[0].Kind, EntryKind::PlainFile);
  ProbeSauce(catalog[0], *env.dos);
  EXPECT_EQ(catalog[0].Kind, c.kind);
  // The entry is marked as probed whether or not a record was found.
  EXPECT_EQ(catalog[0].SauceProbed, 1);
}

const std::string kRecord = SauceBytes("Title", "Author");

// A record counts only if at least one byte comes before it: 128 bytes alone stay plain, 129 with
// the record last do not. One byte after the record moves the last 128 bytes on, so they begin
// with "AUCE" and the id is missed. The id must be in capitals, but its five letters are enough: 5
// + 123 zero bytes make a full record without a version.
INSTANTIATE_TEST_SUITE_P(
    Sizes, SauceProbeTest,
    ::testing::Values(SauceCase{"Empty", "", EntryKind::PlainFile},
                      SauceCase{"Exactly128", kRecord, EntryKind::PlainFile},
                      SauceCase{"Bytes2To129", "x" + kRecord, EntryKind::SauceFile},
                      SauceCase{"IdAtByte1Of129", kRecord + "x", EntryKind::PlainFile},
                      SauceCase{"OneByteAfterTheRecord", Filler(500) + kRecord + "\x1a", EntryKind::PlainFile},
                      SauceCase{"HundredThousandBytes", Filler(100000 - 128) + kRecord, EntryKind::SauceFile},
                      SauceCase{"LowerCaseId", Filler(10) + "sauce" + kRecord.substr(5), EntryKind::PlainFile},
                      SauceCase{"IdOnlyIsEnough", Filler(1) + "SAUCE" + std::string(123, '\0'),
                                EntryKind::SauceFile}),
    [](const ::testing::TestParamInfo<SauceCase>& info) { return std::string(info.param.name); });

TEST_F(CatalogTest, ProbeKeepsTheRecordForTitleAndAuthor) {
  const std::string title = "A title of exactly thirty-five ch.!";
  const std::string author = "Twenty-char author!!";
  // Both strings fill their fields to the last byte, 35 and 20, so a field read one byte off or
  // cut short would show.
  ASSERT_EQ(title.size(), 35u);
  folder.File("ART.ANS", Filler(2000) + SauceBytes(title, author));
  Scan("*.*", 'A');
  ProbeSauce(catalog[0], *env.dos);
  ASSERT_EQ(catalog[0].Kind, EntryKind::SauceFile);
  EXPECT_TRUE(catalog[0].Sauce.HasSauceId());
  EXPECT_EQ(catalog[0].Sauce.Title(), title);
  EXPECT_EQ(catalog[0].Sauce.Author(), author);
}

TEST_F(CatalogTest, ReadOnlySauceFileIsRecognised) {
  folder.File("RO.ANS", Filler(300) + kRecord);
  // The probe has to open the file for reading alone, since asking for write access to such a file
  // can be refused.
  std::filesystem::permissions(folder.Root() / "RO.ANS", std::filesystem::perms::owner_read);
  Scan("*.*", 'A');
  ProbeSauce(catalog[0], *env.dos);
  EXPECT_EQ(catalog[0].Kind, EntryKind::SauceFile);
}

TEST_F(CatalogTest, FileThatCannotBeOpenedStaysPlainAndIsNotTriedAgain) {
  folder.File("LATER.ANS", "x" + kRecord);
  Scan("*.*", 'A');
  std::filesystem::remove(folder.Root() / "LATER.ANS");  // gone between the scan and the probe
  ProbeSauce(catalog[0], *env.dos);
  EXPECT_EQ(catalog[0].Kind, EntryKind::PlainFile);
  // A failed open also sets the mark. The second probe must return before opening anything,
  // because by then the file holds a valid record and would otherwise become a SauceFile.
  EXPECT_EQ(catalog[0].SauceProbed, 1);
  folder.File("LATER.ANS", "x" + kRecord);  // back again: not looked at until the next scan
  ProbeSauce(catalog[0], *env.dos);
  EXPECT_EQ(catalog[0].Kind, EntryKind::PlainFile);
}

TEST_F(CatalogTest, NameThatIsNoLongerAFileStaysPlain) {
  folder.File("ODD.ANS", "x" + kRecord);
  Scan("*.*", 'A');
  std::filesystem::remove(folder.Root() / "ODD.ANS");
  folder.Folder("ODD.ANS");  // opening a directory as a file fails
  ProbeSauce(catalog[0], *env.dos);
  EXPECT_EQ(catalog[0].Kind, EntryKind::PlainFile);
  EXPECT_EQ(catalog[0].SauceProbed, 1);
}

TEST_F(CatalogTest, NameThatBecameAFifoStaysPlainWithoutBlocking) {
  folder.File("ODD.ANS", "x" + kRecord);
  Scan("*.*", 'A');
  std::filesystem::remove(folder.Root() / "ODD.ANS");
  // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so a probe
  // that simply opened the name would hang the test.
  ASSERT_EQ(mkfifo((folder.Root() / "ODD.ANS").c_str(), 0644), 0);
  ProbeSauce(catalog[0], *env.dos);
  EXPECT_EQ(catalog[0].Kind, EntryKind::PlainFile);
  EXPECT_EQ(catalog[0].SauceProbed, 1);
}

TEST(SauceProbeFailure, ShortReadOfAnOpenFileStopsTheProgram) {
  // Kernel attribute files report 4096 bytes but hold a few: the 128-byte read at the
  // end comes back empty.
  const std::filesystem::path folder = "/sys/power";
  std::error_code error;
  // The reported size must exceed 128 bytes, or the probe would leave the file plain without
  // getting to the failing read. Systems without such a file skip the test.
  if (!std::filesystem::is_regular_file(folder / "state", error) ||
      std::filesystem::file_size(folder / "state", error) <= 128) {
    GTEST_SKIP() << "no kernel attribute file to read";
  }
  DosOver env(folder);
  Catalog catalog;
  ScanCatalog(catalog, *env.dos, "STATE", 'A');
  // Directories are listed whatever the mask and come before files, so this makes sure that entry
  // 0 is the attribute file before it is probed.
  ASSERT_EQ(catalog[0].Name.View(), "STATE");
  try {
    ProbeSauce(catalog[0], *env.dos);
    // Without this the test would pass if no exception were thrown.
    ADD_FAILURE() << "the probe went on";
  } catch (const pc::RuntimeStop& stop) {
    EXPECT_EQ(stop.code, 100);
    EXPECT_EQ(pc::RuntimeErrorReport(stop), "Runtime error 100 at ProbeSauce read");
  }
}

TEST_F(CatalogTest, OnlyUnprobedPlainFilesAreProbed) {
  folder.Folder("X.ANS");
  folder.File("Y.ANS", "x" + kRecord);
  Scan("*.*", 'A');
  ASSERT_EQ(Names(), (std::vector<std::string>{"X.ANS", "Y.ANS", "A:"}));
  // Three entries must be left alone: a directory with a file-like name, a drive, and a file
  // already marked. Y.ANS carries a valid record, so its staying plain shows that the mark alone
  // stopped the probe.
  ProbeSauce(catalog[0], *env.dos);
  ProbeSauce(catalog[2], *env.dos);
  EXPECT_EQ(catalog[0].Kind, EntryKind::DirectoryEntry);
  EXPECT_EQ(catalog[0].SauceProbed, 0);
  EXPECT_EQ(catalog[2].Kind, EntryKind::DriveEntry);
  catalog[1].SauceProbed = 1;  // already looked at in this scan
  ProbeSauce(catalog[1], *env.dos);
  EXPECT_EQ(catalog[1].Kind, EntryKind::PlainFile);
}

}  // namespace
}  // namespace viewer
