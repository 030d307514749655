// What a run renders: the files its arguments name, found in one place. A file is taken
// as given; a folder is walked with its subfolders for the names that match the mask;
// "-" is standard input. Packs (archives inside folders) are to be listed here too, as
// more entries with their own way of being read, so nothing else needs to change.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace render {

inline constexpr std::string_view kDefaultMask = "*.ANS;*.ASC;*.NFO;*.DIZ";
// Art files are small; a larger input is surely something else, and is not read whole.
inline constexpr std::uintmax_t kInputLimit = 64u << 20;

struct InputFile {
  std::string path;                // where to read it; "-" for standard input
  std::filesystem::path relative;  // below the folder it was found in (its name when given as a file)
  bool from_folder = false;
  std::uintmax_t size = 0;         // as listed, to start the largest files first
};

struct InputListing {
  std::vector<InputFile> files;
  // Folders or names that could not be listed, each a whole message naming the path.
  std::vector<std::string> errors;
};

// True when the name matches one of the ';'-separated shell patterns, ignoring case.
bool MatchesMask(std::string_view name, std::string_view mask);

// In argument order; a folder's files in name order, subfolders after the files beside
// them. Links to folders are not followed (they could loop).
InputListing ListInputs(const std::vector<std::string>& args, std::string_view mask);

// The whole file (or standard input); false with the reason.
bool ReadInput(const InputFile& input, std::vector<std::uint8_t>& bytes, std::string& error);

}  // namespace render
