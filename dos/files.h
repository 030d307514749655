// The file handle table: host files opened through DOS names, and the devices a DOS name
// can stand for (LPT1 and PRN for the printer, NUL).
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "dos/dos.h"

namespace dos {

class Dos::Files {
 public:
  static constexpr Handle kFirstHandle = 5;  // 0-4 are the standard devices of DOS
  static constexpr std::size_t kMaxHandles = 20;

  enum class Kind { File, Printer, Null };
  struct Slot {
    Kind kind = Kind::File;
    int fd = -1;
    OpenMode mode = OpenMode::Read;
  };

  Files() = default;
  ~Files();
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;

  Result<Handle> Add(Slot slot);
  Slot* Get(Handle handle);
  // Frees the slot; the caller has closed what it held.
  std::optional<Slot> Remove(Handle handle);
  bool AnyPrinterOpen() const;

 private:
  std::array<std::optional<Slot>, kMaxHandles> slots_;
};

// The device a name stands for, whatever its folder and extension (as in DOS).
std::optional<Dos::Files::Kind> DeviceForName(std::string_view name);

}  // namespace dos
