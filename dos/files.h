// The file handle table: files opened through DOS names (on whichever store holds them),
// and the devices a DOS name can stand for (LPT1 and PRN for the printer, NUL).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "dos/dos.h"
#include "dos/drive_store.h"

namespace dos {

class Dos::Files {
 public:
  static constexpr Handle kFirstHandle = 5;  // 0-4 are the standard devices of DOS
  static constexpr std::size_t kMaxHandles = 20;

  enum class Kind { File, Printer, Null };
  struct Slot {
    Kind kind = Kind::File;
    std::unique_ptr<OpenedFile> file;  // Kind::File
    OpenMode mode = OpenMode::Read;
  };

  Files() = default;
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;

  // 4 when every handle is taken (the slot's file is closed then).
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
