#include "viewer/print.h"

#include <span>
#include <string>

namespace viewer {
namespace {

constexpr std::size_t kLineLength = 255;
constexpr std::string_view kPlace = "PrintFile";

void Message(console::Console& con, std::string_view text) {
  con.MoveCursor(25, 24);
  con.SetTextColor(12);
  con.ConsoleWriteLine(text);
}

}  // namespace

void PrintFile(Viewer& v, const CatalogEntry& entry) {
  dos::TextReader reader(v.Dos);
  dos::IoCheck(reader.Open(entry.Name), kPlace);
  Message(v.Con, "Sending to printer on LPT1...");
  while (!dos::IoCheck(reader.AtEnd(), kPlace)) {
    std::string line = dos::IoCheck(reader.ReadLine(kLineLength), kPlace);
    line += "\r\n";
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(line.data()), line.size());
    const std::size_t written = dos::IoCheck(v.Dos.Write(v.Printer, bytes), kPlace);
    if (written != bytes.size()) dos::IoCheck(dos::kDeviceWriteFault, kPlace);
  }
  Message(v.Con, std::string(29, ' '));
  dos::IoCheck(reader.Close(), kPlace);
  // A spooled printer prints the file as one job.
  dos::IoCheck(v.Dos.EndPrintJob(), kPlace);
}

}  // namespace viewer
