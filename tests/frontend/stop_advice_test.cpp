// The plain-words line after a run-time error report: each number the programs can stop
// with names what to do about it.
#include <gtest/gtest.h>

#include "dos/errors.h"
#include "frontend/stop_advice.h"

namespace frontend {
namespace {

TEST(StopAdvice, EachStopSaysWhatToDo) {
  struct Case {
    int code;
    const char* says;
  };
  const Case cases[] = {
      {dos::kFileNotFound, "does not exist"},
      {dos::kPathNotFound, "folder does not exist"},
      {dos::kTooManyOpenFiles, "ulimit -n"},
      {dos::kAccessDenied, "read-only"},
      {dos::kInvalidDrive, "--drive=X:FOLDER"},
      {dos::kWriteProtected, "write-protected"},
      {dos::kDriveNotReady, "gone"},
      {dos::kReadFault, "could not be read"},
      {dos::kWriteFault, "could not be written"},
      {dos::kFileExists, "two abbreviations"},
      {dos::kDiskWriteError, "disk is full"},
      {dos::kDeviceWriteFault, "the printer is off line: give --printer=FILE, or install a print spooler"},
      {dos::kFileNotOpen, "fault in the program"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(StopAdvice(c.code).find(c.says), std::string_view::npos) << c.code << ": " << StopAdvice(c.code);
  }
}

TEST(StopAdvice, NumbersNobodyHandsOutGetNone) {
  for (int code : {0, 99, 200, 255}) EXPECT_TRUE(StopAdvice(code).empty()) << code;
}

}  // namespace
}  // namespace frontend
