// The scrambled lines and the file they go to: its name, its bytes, replacing an earlier
// file, and the run-time error stop for a name DOS refuses.
#include "appform/application_file.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos.h"
#include "pc/machine.h"
#include "pc/runtime_stop.h"
#include "tests/support/temp_tree.h"

namespace {

TEST(ScrambleLine, XorsEachCharacterWithItsPosition) {
  EXPECT_EQ(appform::ScrambleLine("abc"), "\x60\x60\x60");
  EXPECT_EQ(appform::ScrambleLine("XY"), "\x59\x5B");
  EXPECT_EQ(appform::ScrambleLine(""), "");
  const std::string text = "The quick brown fox \xF9\xFE\xDB";
  EXPECT_EQ(appform::ScrambleLine(appform::ScrambleLine(text)), text);
}

TEST(ScrambleLine, ShortLinesNeverGiveControlBytesLongOnesCan) {
  for (int position = 1; position < 32; ++position) {
    for (int code = 32; code < 256; ++code) {
      const std::string line = std::string(static_cast<std::size_t>(position - 1), ' ') + static_cast<char>(code);
      EXPECT_GE(static_cast<unsigned char>(appform::ScrambleLine(line).back()), 32u) << position << " " << code;
    }
  }
  // "-" (45) in position 32 becomes 13.
  const std::string line = std::string(31, 'a') + "-";
  EXPECT_EQ(appform::ScrambleLine(line).back(), '\r');
}

struct FileRig {
  FileRig() : dos(*machine, Host(folder)) {}
  static dos::HostSetup Host(const test_support::TempTree& folder) {
    dos::HostSetup host;
    host.drives = {{'C', folder.Path()}};
    host.start_folder = folder.Path("work");
    host.clock = [] { return dos::LocalDateTime{}; };
    folder.Folder("work");
    return host;
  }
  // The error a run-time stop reports, or 0.
  template <class F>
  int StopCode(F&& f, std::string* place = nullptr) {
    try {
      f();
    } catch (const pc::RuntimeStop& stop) {
      if (place) *place = stop.place;
      return stop.code;
    }
    return 0;
  }

  test_support::TempTree folder;
  std::unique_ptr<pc::Machine> machine = pc::Machine::Virtual();
  dos::Dos dos;
};

const std::array<std::string_view, 8> kApplicant{"zorp", "XY", "", "z@x.org", "CA", "555", "1234567", ""};

std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += appform::ScrambleLine(line) + "\r\n";
  return out;
}

TEST(ApplicationFile, TwoBurstsMakeTheWholeFile) {
  FileRig rig;
  appform::ApplicationFile file(rig.dos);
  file.CreateWithApplicant("XY", kApplicant);
  const std::string first = Lines({"zorp", "XY", "", "z@x.org", "CA", "555", "1234567", ""});
  EXPECT_EQ(rig.folder.Read("work/XY-vRL.APP"), first);
  const std::vector<std::string_view> role{"CODER", "", "why", "", "", "", "12", "", "c++"};
  file.FinishWithRole(role);
  EXPECT_EQ(rig.folder.Read("work/XY-vRL.APP"), first + Lines({"CODER", "", "why", "", "", "", "12", "", "c++"}));
}

TEST(ApplicationFile, ReplacesAnEarlierFile) {
  FileRig rig;
  rig.folder.File("work/ABC-vRL.APP", std::string(500, 'q'));
  appform::ApplicationFile file(rig.dos);
  file.CreateWithApplicant("ABC", {"", "ABC", "", "", "", "", "", ""});
  file.FinishWithRole(std::vector<std::string_view>{"ART"});
  EXPECT_EQ(rig.folder.Read("work/ABC-vRL.APP"), Lines({"", "ABC", "", "", "", "", "", "", "ART"}));
}

TEST(ApplicationFile, AnEmptyAbbreviationGivesTheBareSuffix) {
  FileRig rig;
  appform::ApplicationFile file(rig.dos);
  file.CreateWithApplicant("", {"", "", "", "", "", "", "", ""});
  EXPECT_TRUE(rig.folder.Exists("work/-vRL.APP"));
}

TEST(ApplicationFile, NamesDosRefusesOrThatLeaveTheFolderStopTheProgram) {
  for (const std::string_view abbreviation : {"A*B", "A?", "..\\", "A/B", "C:"}) {
    FileRig rig;
    appform::ApplicationFile file(rig.dos);
    std::string place;
    EXPECT_EQ(rig.StopCode([&] { file.CreateWithApplicant(abbreviation, kApplicant); }, &place), 3) << abbreviation;
    EXPECT_EQ(place, "CreateApplication");
    EXPECT_FALSE(rig.folder.Exists("-vRL.APP"));
  }
}

}  // namespace
