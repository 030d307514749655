// The form program's one pass: intro, role menu, the applicant's screen and the role's
// screen with their fields, the application file, and the closing screen.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "appform/application_file.h"
#include "appform/line_editor.h"
#include "appform/palette.h"
#include "art/screens.h"
#include "console/console.h"
#include "console/pstring.h"
#include "dos/dos.h"
#include "music/music_kit.h"

namespace appform {

// The role menu's results.
enum RoleChoice : std::uint16_t { kArtist = 1, kDistro = 2, kCoder = 3, kQuit = 4, kEscape = 69 };

// Everything the applicant enters, kept until it is written to the file.
struct Answers {
  Answer Handle, Abbreviation, RealName, Email, State, AreaCode, VoiceNumber, DataNumber;
  // The role's own answers in file order: five for the artist and the distro, three for
  // the coder.
  std::array<Answer, 5> Role;
};

// The program-wide state, owned by the program's entry.
struct FormState {
  BasePalette Base{};
  Answers Applicant;
  std::uint16_t Choice = 0;
  std::uint8_t EndKey = 0;  // the key that ended the last field; nothing reads it
  const Answer HqName{"to be announced"};
  const console::PString<13> HqNumber{"(xxx)xxx-xxxx"};
};

// The services and state one run works with.
struct Form {
  console::Console& Con;
  music::MusicKit& Kit;
  FormState& State;
  ApplicationFile File;

  Form(console::Console& con, music::MusicKit& kit, dos::Dos& dos, FormState& state)
      : Con(con), Kit(kit), State(state), File(dos) {}
};

// Copies rows 1-25 of a ScreenImage (after its three header words) to video memory.
void ShowScreen(pc::Machine& machine, std::span<const std::uint8_t, art::kScreenImageBytes> image);

void ShowIntro(Form& form);
std::uint16_t RoleMenu(Form& form);
void ScreenWipe(console::Console& con);
void AskApplicant(Form& form);
void AskArtist(Form& form);
void AskDistro(Form& form);
void AskCoder(Form& form);
void ClosingSequence(Form& form);

// The main sequence, from the song's start to its end.
void RunForm(Form& form);

}  // namespace appform
