// The application file: one scrambled line per answer, CR LF after each, named after the
// applicant's abbreviation and written in two bursts (the applicant's lines, then the
// role's lines and the close). Every create, write and close is checked at once; a
// failure stops the program with the run-time error report.
#pragma once
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "dos/dos.h"

namespace appform {

// Each character XOR its position (1 for the first); applying it twice gives the text back.
std::string ScrambleLine(std::string_view text);

// The abbreviation followed by "-vRL.APP", in the current directory.
std::string ApplicationFileName(std::string_view abbreviation);

class ApplicationFile {
 public:
  explicit ApplicationFile(dos::Dos& dos) : writer_(dos) {}

  // Creates (replacing) the file named after the abbreviation and writes lines 1-8.
  // A name that would reach another directory or drive is refused like a name DOS
  // does not allow (error 3), so the file always lands in the current directory.
  void CreateWithApplicant(std::string_view abbreviation, const std::array<std::string_view, 8>& lines);
  // Writes the role's lines after the eight and closes the file.
  void FinishWithRole(std::span<const std::string_view> lines);

 private:
  dos::TextWriter writer_;
};

}  // namespace appform
