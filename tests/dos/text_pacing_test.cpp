// Text files at a baud rate: their bytes arrive in the machine's time, 10 bits a byte,
// and a key typed meanwhile lets the rest arrive at once.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "dos_fixture.h"

namespace dos_test {
namespace {

using dos::kOk;

constexpr pc::Nanos kMs = pc::kNanosPerMilli;

struct PacedText {
  explicit PacedText(int baud, const std::string& content) : d(Host(baud)) { tree.File("T.TXT", content); }
  dos::HostSetup Host(int baud) {
    dos::HostSetup host = SetupFor(tree.Root());
    host.text_baud = baud;
    return host;
  }
  TempTree tree;
  DosOver d;
};

// Virtual time from the open until each character was read, as the display reads them.
std::vector<pc::Nanos> ReadTimes(PacedText& text) {
  dos::TextReader reader(text.d.dos);
  EXPECT_EQ(reader.Open("T.TXT"), kOk);
  const pc::Nanos opened = text.d.machine->Now();
  std::vector<pc::Nanos> times;
  while (!reader.AtEnd().value) {
    reader.ReadChar();
    times.push_back(text.d.machine->Now() - opened);
  }
  return times;
}

TEST(TextPacing, BytesArriveAtTheBaudRate) {
  struct Case {
    int baud;
    std::size_t bytes;
    std::size_t index;  // a byte and when it has been read
    pc::Nanos at, within;
  };
  const Case cases[] = {
      {0, 480, 479, 0, 0},                            // off: at once
      {2400, 480, 0, 4'166'667, 0},                   // 240 bytes a second
      {2400, 480, 239, 1'000'000'000, 0},
      {2400, 480, 479, 2'000'000'000, 0},
      {300, 60, 29, 1'000'000'000, 0},                // 30 bytes a second
      {115200, 40000, 11519, 1'000'000'000, 1 * kMs},  // waits of a millisecond; across the buffer's end
      {115200, 40000, 39999, 3'472'222'223, 1 * kMs},
  };
  for (const Case& c : cases) {
    PacedText text(c.baud, std::string(c.bytes, 'x'));
    const std::vector<pc::Nanos> times = ReadTimes(text);
    ASSERT_EQ(times.size(), c.bytes) << c.baud;
    EXPECT_GE(times[c.index], c.at) << c.baud << " byte " << c.index;
    EXPECT_LE(times[c.index], c.at + c.within) << c.baud << " byte " << c.index;
  }
}

TEST(TextPacing, LinesForThePrinterArriveTheSameWay) {
  PacedText text(300, "line1\r\nline2\r\n");
  dos::TextReader reader(text.d.dos);
  ASSERT_EQ(reader.Open("T.TXT"), kOk);
  const pc::Nanos opened = text.d.machine->Now();
  EXPECT_EQ(reader.ReadLine().value, "line1");
  EXPECT_EQ(text.d.machine->Now() - opened, 233'333'334) << "up to the line feed, the 7th byte";
  EXPECT_EQ(reader.ReadLine().value, "line2");
  EXPECT_TRUE(reader.AtEnd().value);
  EXPECT_EQ(text.d.machine->Now() - opened, 466'666'667);
}

// Types one key once the machine's time has reached a moment.
class KeyAt : public pc::Frontend {
 public:
  explicit KeyAt(pc::Nanos at) : at_(at) {}
  void OnKeyLook(pc::Machine& machine) override {
    if (!typed_ && machine.Now() >= at_) {
      machine.Keyboard().Push({' ', 57});
      typed_ = true;
    }
  }

 private:
  pc::Nanos at_;
  bool typed_ = false;
};

TEST(TextPacing, AKeyTypedMeanwhileBringsTheRestAtOnceAndStaysWaiting) {
  PacedText text(2400, std::string(2400, 'x'));  // ten seconds at this rate
  KeyAt key(text.d.machine->Now() + 200 * kMs);
  text.d.machine->SetFrontend(&key);
  const std::vector<pc::Nanos> times = ReadTimes(text);
  text.d.machine->SetFrontend(nullptr);
  ASSERT_EQ(times.size(), 2400u);
  EXPECT_GE(times.back(), 200 * kMs);
  EXPECT_LT(times.back(), 205 * kMs) << "the key is seen within a byte's time";
  ASSERT_EQ(text.d.machine->Keyboard().Size(), 1u) << "the key is left for the program";
  EXPECT_EQ(text.d.machine->Keyboard().Peek().ch, ' ');
}

}  // namespace
}  // namespace dos_test
