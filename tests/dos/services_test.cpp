// Printer, memory, environment, date and time, and program execution.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "dos/environment.h"
#include "dos_fixture.h"

namespace dos_test {
namespace {

using dos::kOk;

std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

struct PrinterCase {
  const char* what;
  dos::PrinterSetup::Kind kind;
  std::vector<std::string> spooler;
  int write_result;
  int end_result;
};

TEST(Printer, FileSpoolerOrOffline) {
  TempTree tree;
  std::string out = tree.Path("printed.txt");
  const PrinterCase cases[] = {
      {"file", dos::PrinterSetup::Kind::File, {}, kOk, kOk},
      {"spooler", dos::PrinterSetup::Kind::Spooler, {"tee", out}, kOk, kOk},
      {"failing spooler", dos::PrinterSetup::Kind::Spooler, {"false"}, kOk, dos::kDeviceWriteFault},
      {"missing spooler", dos::PrinterSetup::Kind::Spooler, {"/nonexistent/lpr"}, dos::kDeviceWriteFault,
       dos::kDeviceWriteFault},
      {"off line", dos::PrinterSetup::Kind::Offline, {}, dos::kDeviceWriteFault, dos::kDeviceWriteFault},
  };
  for (const PrinterCase& c : cases) {
    std::filesystem::remove(out);
    dos::HostSetup host = SetupFor(tree.Root());
    host.printer.kind = c.kind;
    host.printer.path = out;
    host.printer.spooler = c.spooler;
    DosOver d(host);
    dos::Result<dos::Handle> lpt = d.dos.Open("LPT1", dos::OpenMode::Write);
    ASSERT_EQ(lpt.error, kOk) << c.what;
    std::uint16_t info = d.dos.GetDeviceInfo(lpt.value).value;
    EXPECT_TRUE(info & dos::kDeviceInfoIsDevice);
    EXPECT_EQ(d.dos.SetDeviceInfo(lpt.value, static_cast<std::uint16_t>((info | dos::kDeviceInfoRaw) & 0xFF)), kOk);
    EXPECT_TRUE(d.dos.GetDeviceInfo(lpt.value).value & dos::kDeviceInfoRaw);
    dos::Result<std::size_t> wrote = d.dos.Write(lpt.value, Bytes("line one\r\n"));
    if (c.end_result == kOk) {
      EXPECT_EQ(wrote.error, kOk) << c.what;
      // A large write must not stop on a spooler that reads slowly.
      EXPECT_EQ(d.dos.Write(lpt.value, Bytes(std::string(200000, 'p'))).value, 200000u) << c.what;
      EXPECT_EQ(d.dos.EndPrintJob(), kOk) << c.what;
      EXPECT_EQ(tree.Read("printed.txt").substr(0, 10), "line one\r\n") << c.what;
    } else {
      // A spooler that fails may be seen at the write or only when the job ends.
      if (c.write_result != kOk) {
        EXPECT_EQ(wrote.error, c.write_result) << c.what;
      }
      int ended = d.dos.EndPrintJob();
      EXPECT_TRUE(wrote.error == dos::kDeviceWriteFault || ended == dos::kDeviceWriteFault) << c.what;
    }
    d.dos.Close(lpt.value);
  }
}

TEST(Printer, FilesGetNoDeviceBits) {
  TempTree tree;
  tree.File("a.txt");
  DosOver d(SetupFor(tree.Root()));
  dos::Result<dos::Handle> h = d.dos.Open("A.TXT", dos::OpenMode::Read);
  EXPECT_FALSE(d.dos.GetDeviceInfo(h.value).value & dos::kDeviceInfoIsDevice);
  EXPECT_EQ(d.dos.SetDeviceInfo(h.value, dos::kDeviceInfoRaw), dos::kInvalidFunction);
  dos::Result<dos::Handle> nul = d.dos.Open("NUL", dos::OpenMode::Write);
  EXPECT_EQ(d.dos.Write(nul.value, Bytes("gone")).value, 4u);
}

TEST(Memory, AllocateResizeFree) {
  TempTree tree;
  DosOver d(SetupFor(tree.Root()));
  dos::Dos& dos = d.dos;
  std::uint16_t free_before = dos.LargestFreeBlock();
  dos::Result<std::uint16_t> block = dos.Allocate(0x400);
  ASSERT_EQ(block.error, kOk);
  EXPECT_EQ(dos.Block(block.value).size(), 0x4000u);
  EXPECT_EQ(dos.LargestFreeBlock(), free_before - 0x400);
  dos::Result<std::uint16_t> too_much = dos.Allocate(0xFFFF);
  EXPECT_EQ(too_much.error, dos::kInsufficientMemory);
  EXPECT_EQ(too_much.value, dos.LargestFreeBlock());
  EXPECT_EQ(dos.Resize(block.value, 0x200), kOk);
  EXPECT_EQ(dos.BlockParagraphs(block.value), 0x200);
  EXPECT_EQ(dos.Resize(block.value, 0xF000), dos::kInsufficientMemory);
  EXPECT_EQ(dos.Free(block.value), kOk);
  EXPECT_EQ(dos.Free(block.value), dos::kInvalidBlock);
  EXPECT_EQ(dos.Resize(0x1234, 1), dos::kInvalidBlock);
  EXPECT_TRUE(dos.Block(0x1234).empty());
  // The program's own block shrinks and grows back.
  std::uint16_t own = dos.BlockParagraphs(dos.ProgramSegment());
  EXPECT_EQ(dos.Resize(dos.ProgramSegment(), 0x100), kOk);
  EXPECT_EQ(dos.Resize(dos.ProgramSegment(), own), kOk);
  EXPECT_EQ(dos.LargestFreeBlock(), free_before);
  // Blocks of no paragraphs still get segments of their own.
  dos::Result<std::uint16_t> a = dos.Allocate(0), b = dos.Allocate(0);
  EXPECT_NE(a.value, b.value);
}

TEST(Environment, ProgramPrefixPointsAtTheBlock) {
  TempTree tree;
  DosOver d(SetupFor(tree.Root()));
  dos::Dos& dos = d.dos;
  EXPECT_EQ(dos.EnvironmentCount(), 3);
  EXPECT_EQ(dos.GetEnv("comspec"), "C:\\COMMAND.COM");
  EXPECT_EQ(dos.GetEnv("NOPE"), "");
  std::uint16_t original = dos.PspEnvironmentSegment();
  dos::Result<std::uint16_t> block = dos.Allocate(0x400);
  std::vector<std::uint8_t> bytes = dos::BuildEnvironmentBlock({"PROMPT=new"});
  std::copy(bytes.begin(), bytes.end(), dos.Block(block.value).begin());
  dos.SetPspEnvironmentSegment(block.value);
  EXPECT_EQ(dos.Environment(), (std::vector<std::string>{"PROMPT=new"}));
  dos.SetPspEnvironmentSegment(original);
  EXPECT_EQ(dos.GetEnv("PROMPT"), "$P$G");
  EXPECT_EQ(dos.Version().major, 6);
  EXPECT_EQ(dos.Version().minor, 22);
  EXPECT_EQ(dos.GetDate().year, 1996);
  EXPECT_EQ(dos.GetTime().hundredths, 50);
}

TEST(Environment, SystemSetupAddsTheInterpreterAndDriveC) {
  auto machine = pc::Machine::Virtual();
  pc::PlatformOptions options;
  options.drives = {{'D', "/tmp"}};
  dos::HostSetup host = dos::HostSetupFromSystem(*machine, options);
  ASSERT_EQ(host.drives.size(), 2u);
  EXPECT_EQ(host.drives[0], (std::pair<char, std::string>{'C', "/"}));
  EXPECT_TRUE(dos::FindVariable(host.environment, "COMSPEC"));
  // On virtual time the clock is the machine's, from a fixed day.
  EXPECT_EQ(host.clock().date.year, 1996);
  options.drives = {{'C', "/tmp"}};
  options.printer_given = true;
  options.printer = "/tmp/out.prn";
  host = dos::HostSetupFromSystem(*machine, options);
  ASSERT_EQ(host.drives.size(), 1u);
  EXPECT_EQ(host.printer.kind, dos::PrinterSetup::Kind::File);
}

TEST(Environment, RealSetupStartsInTheHostFolder) {
  auto machine = pc::Machine::Virtual();
  dos::Dos dos(*machine, pc::PlatformOptions{});
  char* cwd = getcwd(nullptr, 0);
  ASSERT_NE(cwd, nullptr);
  dos::Result<std::string> expected = dos.DosPathForHost(cwd);
  std::free(cwd);
  ASSERT_EQ(expected.error, kOk);
  EXPECT_EQ(dos.GetCurrentDirectory().value, expected.value);
  EXPECT_EQ(dos.CurrentDrive(), 'C');
}

class Exec : public ::testing::Test {
 protected:
  Exec() {
    tree.Folder("work");
    // Records its arguments, folder and an environment variable, one per line.
    tree.File("work/run.bat",
              "for a in \"$@\"; do echo \"arg:$a\"; done > \"$OUT\"\npwd >> \"$OUT\"\n"
              "exit 3\n");
    tree.File("work/tool", "#!/bin/sh\necho \"tool:$1\" > \"$OUT\"\n");
    chmod(tree.Path("work/tool").c_str(), 0755);
    tree.File("work/game.exe", "MZ not a host program");
    tree.File("shell.sh", "#!/bin/sh\n{ echo \"args:$#\"; pwd; printf 'ps1:%s\\n' \"$PS1\"; } > \"$OUT\"\n");
    chmod(tree.Path("shell.sh").c_str(), 0755);
    host = SetupFor(tree.Root());
    host.shell = tree.Path("shell.sh");
  }
  // An environment block with OUT pointing at the record file.
  std::uint16_t Environment(dos::Dos& dos, std::vector<std::string> strings) {
    strings.push_back("OUT=" + tree.Path("out.txt"));
    std::vector<std::uint8_t> bytes = dos::BuildEnvironmentBlock(strings);
    dos::Result<std::uint16_t> block = dos.Allocate(0x400);
    std::copy(bytes.begin(), bytes.end(), dos.Block(block.value).begin());
    return block.value;
  }
  TempTree tree;
  dos::HostSetup host;
};

TEST_F(Exec, BatchFileGetsAnArgumentVector) {
  DosOver d(host);
  ASSERT_EQ(d.dos.ChangeDirectory("WORK"), kOk);
  std::uint16_t env = Environment(d.dos, {});
  EXPECT_EQ(d.dos.Exec(dos::kCommandInterpreter, "/c RUN.BAT one ;rm $(x) `y`", env), kOk);
  EXPECT_EQ(d.dos.LastExitCode(), 3);
  EXPECT_EQ(tree.Read("out.txt"),
            "arg:one\narg:;rm\narg:$(x)\narg:`y`\n" + tree.Path("work") + "\n");
}

TEST_F(Exec, HostProgramRunsAsItself) {
  DosOver d(host);
  ASSERT_EQ(d.dos.ChangeDirectory("WORK"), kOk);
  std::uint16_t env = Environment(d.dos, {});
  EXPECT_EQ(d.dos.Exec("C:\\command.com", "/ctool hello", env), kOk);
  EXPECT_EQ(d.dos.LastExitCode(), 0);
  EXPECT_EQ(tree.Read("out.txt"), "tool:hello\n");
  // A DOS program that this host cannot run, and a missing one: the interpreter says so.
  EXPECT_EQ(d.dos.Exec(dos::kCommandInterpreter, "/c GAME.EXE", env), kOk);
  EXPECT_EQ(d.dos.LastExitCode(), 1);
  EXPECT_EQ(d.dos.Exec(dos::kCommandInterpreter, "/c NOPE.BAT", env), kOk);
  EXPECT_EQ(d.dos.LastExitCode(), 1);
  EXPECT_EQ(d.dos.Exec("C:\\NOPE.COM", "", env), dos::kFileNotFound);
}

TEST_F(Exec, InteractiveShellWithTheDosPrompt) {
  DosOver d(host);
  ASSERT_EQ(d.dos.ChangeDirectory("WORK"), kOk);
  std::uint16_t env = Environment(d.dos, {"PROMPT=$_!vOrlascope!$_! type 'exit' !  $P$G"});
  EXPECT_EQ(d.dos.Exec(dos::kCommandInterpreter, "", env), kOk);
  EXPECT_EQ(tree.Read("out.txt"),
            "args:0\n" + tree.Path("work") + "\nps1:\n!vOrlascope!\n! type 'exit' !  $PWD>\n");
}

TEST_F(Exec, FailuresTheCallerSees) {
  host.shell = tree.Path("missing-shell");
  DosOver d(host);
  std::uint16_t env = Environment(d.dos, {});
  // The block without its end.
  std::span<std::uint8_t> bytes = d.dos.Block(env);
  std::fill(bytes.begin(), bytes.end(), std::uint8_t{'x'});
  EXPECT_EQ(d.dos.Exec(dos::kCommandInterpreter, "", env), dos::kBadEnvironment);
  EXPECT_EQ(d.dos.Exec(dos::kCommandInterpreter, "", 0x1234), dos::kBadEnvironment);
  // Memory taken by the program: the child cannot be loaded.
  std::uint16_t good = Environment(d.dos, {});
  dos::Result<std::uint16_t> hog = d.dos.Allocate(d.dos.LargestFreeBlock());
  ASSERT_EQ(hog.error, kOk);
  EXPECT_EQ(d.dos.Exec(dos::kCommandInterpreter, "/c WORK\\RUN.BAT", good), dos::kInsufficientMemory);
}

}  // namespace
}  // namespace dos_test
