// The printer device LPT1: bytes go to a host file or device, or to the host's print
// spooler (one job per EndJob), or nowhere when it is off line, where writes fail with the
// device write fault a DOS printer error gives. The host side opens with the first job,
// without waiting: a FIFO nobody reads is a printer that is off line.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>

#include "dos/dos.h"

namespace dos {

class Dos::Printer {
 public:
  explicit Printer(PrinterSetup setup) : setup_(std::move(setup)) {}
  ~Printer();
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // The host's printer is opened with the first job's first bytes, not with the device,
  // so a printer that is not there cannot hold up the program's start.
  Result<std::size_t> Write(std::span<const std::uint8_t> data);
  // Hands a spooled job to the spooler and waits for it; 160 when the spooler failed.
  int EndJob();

  std::uint16_t Info() const { return info_; }
  void SetRaw(bool raw) { info_ = static_cast<std::uint16_t>(raw ? (info_ | kDeviceInfoRaw) : (info_ & ~kDeviceInfoRaw)); }

 private:
  int StartSpooler();
  // The host file or device, opened without blocking; 160 when it cannot take a job now.
  int OpenFile();

  PrinterSetup setup_;
  std::uint16_t info_ = 0x80C0;  // a character device, not at end, cooked
  int fd_ = -1;                  // the file, or our end of the spooler's input
  pid_t spooler_ = -1;
  bool failed_ = false;          // the device went off line; every later write of the job fails
};

}  // namespace dos
