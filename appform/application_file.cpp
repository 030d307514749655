/*
 * Scrambles each answer and passes it to one writer that stays open between the two bursts, so
 * CreateWithApplicant must run before FinishWithRole.
 */
#include "appform/application_file.h"

#include "dos/errors.h"

namespace appform {

std::string ScrambleLine(std::string_view text) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    // The position restarts at 1 on every line, so "AB" (65, 66) becomes the codes 64, 64.
    out[i] = static_cast<char>(static_cast<unsigned char>(out[i]) ^ static_cast<unsigned char>(i + 1));
  }
  return out;
}

std::string ApplicationFileName(std::string_view abbreviation) { return std::string(abbreviation) + "-vRL.APP"; }

void ApplicationFile::CreateWithApplicant(std::string_view abbreviation, const std::array<std::string_view, 8>& lines) {
  const std::string name = ApplicationFileName(abbreviation);
  // Tested before Create, so a refused name leaves no file behind.
  if (name.find_first_of("\\/:") != std::string::npos) dos::IoCheck(dos::kPathNotFound, "CreateApplication");
  dos::IoCheck(writer_.Create(name), "CreateApplication");
  for (const std::string_view line : lines) dos::IoCheck(writer_.WriteLine(ScrambleLine(line)), "WriteApplicant");
}

void ApplicationFile::FinishWithRole(std::span<const std::string_view> lines) {
  for (const std::string_view line : lines) dos::IoCheck(writer_.WriteLine(ScrambleLine(line)), "WriteRole");
  dos::IoCheck(writer_.Close(), "CloseApplication");
}

}  // namespace appform
