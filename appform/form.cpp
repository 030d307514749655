/*
 * Runs the whole form on one shared Form object. RunForm shows the intro and the menu, and the
 * menu's result selects the role; quit or escape goes straight to the closing screen. Otherwise
 * AskApplicant fills eight answers and opens the file with them, then AskRole asks the role's
 * questions, appends its lines and closes the file. The fields and the three role screens are
 * tables walked by common loops, so their rows and columns must agree with the text drawn on the
 * screen.
 */
#include "appform/form.h"


#include <algorithm>
#include <string>
#include <vector>

#include "appform/char_set.h"
#include "appform/picture_input.h"
#include "appform/text_effects.h"
#include "art/screens.h"
#include "art/show_screen.h"
#include "console/lightbar.h"
#include "console/text_out.h"
#include "music/viewer_music.h"

namespace appform {

namespace {

constexpr std::uint8_t kFadeDelay = 10;
constexpr std::string_view kFill = "\xF9";  // CP437 small bullet
constexpr std::string_view kCredit = "coded by:  zandrovelmisch";

// Only a to z change; accented and other CP437 letters stay as typed.
void UpperCaseLetters(Answer& answer) {
  std::string text = answer.Str();
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  answer = text;
}

// One field by the form's conventions: empty (or the given text) at the start, bullets,
// no mask, the cursor after the text, insert mode.
Answer EditField(Form& form, int column, int row, int width, const CharSet& allowed, std::string_view initial = {}) {
  return LineEditor(form.Con, static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row), initial, kFill, "",
                    static_cast<std::int16_t>(width), -1, allowed, 1, form.State.EndKey);
}

// The editor leaves its bullets in the unused cells. This blanks the full width and writes the
// value again, which also shows an upper-cased answer in its final form.
void Redraw(Form& form, int column, int row, int width, const Answer& answer) {
  ShowFieldValue(form.Con, static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row),
                 static_cast<std::int16_t>(width), answer);
}

// The member pointer lets one loop store each value in its own named answer.
struct ApplicantField {
  int row, column, width;
  const CharSet* allowed;
  Answer Answers::*answer;
  bool upper_case;
};

// Table order is the order of asking. The file's order is listed separately in AskApplicant, so a
// new field must be added in both places.
const std::array<ApplicantField, 8> kApplicantFields{{
    {9, 16, 28, &PrintableChars, &Answers::Handle, false},
    {10, 26, 3, &PrintableChars, &Answers::Abbreviation, true},
    {11, 19, 25, &PrintableChars, &Answers::RealName, false},
    {12, 23, 28, &PrintableChars, &Answers::Email, false},
    {13, 15, 2, &LetterChars, &Answers::State, true},
    {14, 18, 3, &DigitChars, &Answers::AreaCode, false},
    {15, 19, 7, &DigitChars, &Answers::VoiceNumber, false},
    {16, 18, 7, &DigitChars, &Answers::DataNumber, false},
}};

enum class FieldKind { Typed, StartsWithHandle, Phone };

// The position is in screen coordinates. A Phone field has no character set, so allowed is null
// and must not be dereferenced for that kind.
struct RoleField {
  int row, column, width;
  const CharSet* allowed;
  FieldKind kind = FieldKind::Typed;
};

// The wipe and roll rows count inside the window that starts at screen row 8, so window row n is
// screen row n + 7. The fields must follow the order of the questions and number at most five, the
// size of Answers::Role.
struct RoleScreen {
  int wipe_row, roll_row;
  bool wait_after_roll;
  std::string_view keyword;
  std::vector<std::string_view> questions;  // heading, empty line, questions
  std::vector<RoleField> fields;
};

// Built on the first call and kept, so the returned reference stays valid.
const RoleScreen& ArtistScreen() {
  static const RoleScreen screen{
      2,
      1,
      false,
      "ART",
      {"                           |07.%|15(|07artist information|15)|07%.", "",
       "  |07.%|15(|07will you do vorla ads :                     |15)|07%.",
       "  |07.%|15(|07will you do bbs ads :                     |15)|07%.",
       "  |07.%|15(|07will you take requests :                     |15)|07%.",
       "  |07.%|15(|07will you do FILE_ID.DIZ's :                     |15)|07%.",
       "  |07.%|15(|07will you make ascii's for the coders? :                     |15)|07%."},
      {{11, 32, 20, &PrintableChars},
       {12, 30, 20, &PrintableChars},
       {13, 33, 20, &PrintableChars},
       {14, 36, 20, &PrintableChars},
       {15, 48, 20, &PrintableChars}}};
  return screen;
}

const RoleScreen& DistroScreen() {
  static const RoleScreen screen{1,
                                 1,
                                 true,
                                 "DISTRO",
                                 {"                           |07.%|15(|07distro information|15)|07%.", "",
                                  "  |07.%|15(|07sysops name :                           |15)|07%.",
                                  "  |07.%|15(|07bbs name :                           |15)|07%.",
                                  "  |07.%|15(|07bbs phone num :              |15)|07%.",
                                  "  |07.%|15(|07new user password :                     |15)|07%.",
                                  "  |07.%|15(|07bbs affils :                             |15)|07%."},
                                 {{11, 22, 26, &PrintableChars, FieldKind::StartsWithHandle},
                                  {12, 19, 26, &PrintableChars},
                                  {13, 24, 13, nullptr, FieldKind::Phone},
                                  {14, 28, 20, &PrintableChars},
                                  {15, 21, 28, &PrintableChars}}};
  return screen;
}

const RoleScreen& CoderScreen() {
  static const RoleScreen screen{
      1,
      2,
      false,
      "CODER",
      {"                           |07.%|15(|07coder information|15)|07%.", "",
       "  |07.%|15(|07years coding :   |15)|07%.",
       "  |07.%|15(|07what do you like to code :                                         |15)|07%.",
       "  |07.%|15(|07languages you code in :                                         |15)|07%."},
      {{12, 23, 2, &DigitChars}, {13, 35, 40, &PrintableChars}, {14, 32, 40, &PrintableChars}}};
  return screen;
}

void RollInQuestions(Form& form, const RoleScreen& screen) {
  console::Console& con = form.Con;
  con.SetWindow(3, 8, 77, 17);
  // Nine deletions in a ten-row window: starting at row 2 they leave row 1 in place, while
  // starting at row 1 they bring the window's last line up to the top.
  for (int k = 0; k < 9; ++k) {
    con.MoveCursor(1, screen.wipe_row);
    con.DeleteLine();
    con.WaitMs(50);
  }
  // Each insertion pushes the earlier lines down, so writing the last line first leaves them in
  // reading order.
  for (auto line = screen.questions.rbegin(); line != screen.questions.rend(); ++line) {
    con.InsertLine();
    con.MoveCursor(1, screen.roll_row);
    console::WritePipeLine(con, *line);
    // Writing moved the cursor; it returns to the roll row because the next InsertLine opens its
    // gap there.
    con.MoveCursor(1, screen.roll_row);
    con.WaitMs(50);
  }
  con.MoveCursor(1, screen.roll_row);
  // One more push brings the questions level with their fields. For the artist, roll row 1 and
  // seven lines put the questions on window rows 4-8, screen rows 11-15; for the coder, roll row 2
  // and five lines give screen rows 12-14.
  con.InsertLine();
  if (screen.wait_after_roll) con.WaitMs(50);
  // The fields are placed in screen coordinates, so the full window must be back before any
  // editing starts.
  con.SetWindow(1, 1, 80, 25);
}

void RollInWhy(Form& form) {
  console::Console& con = form.Con;
  con.SetWindow(3, 8, 77, 17);
  for (int k = 0; k < 9; ++k) {
    con.MoveCursor(1, 1);
    con.DeleteLine();
    con.WaitMs(50);
  }
  // The empty line goes in second and pushes the heading down to window row 2, screen row 9, above
  // the answers on rows 11-15.
  for (const std::string_view line :
       {std::string_view("                     |07.%|15(|07why should we let you in?  5 lines|15)|07%."),
        std::string_view()}) {
    con.InsertLine();
    con.MoveCursor(1, 1);
    console::WritePipeLine(con, line);
    con.MoveCursor(1, 1);
    con.WaitMs(50);
  }
  con.SetWindow(1, 1, 80, 25);
}

void AskRole(Form& form, const RoleScreen& screen) {
  RollInQuestions(form, screen);

  Answers& answers = form.State.Applicant;
  for (std::size_t k = 0; k < screen.fields.size(); ++k) {
    const RoleField& field = screen.fields[k];
    Answer& answer = answers.Role[k];
    switch (field.kind) {
      case FieldKind::Phone:
        // EnterPhoneNumber receives no position, so changing the table's row or column does not
        // move this entry. The continue also skips the redraw below.
        EnterPhoneNumber(form.Con, answer);
        continue;
      case FieldKind::StartsWithHandle:
        // The handle is only a starting text; the applicant can edit or clear it.
        answer = EditField(form, field.column, field.row, field.width, *field.allowed, answers.Handle);
        break;
      case FieldKind::Typed:
        answer = EditField(form, field.column, field.row, field.width, *field.allowed);
        break;
    }
    Redraw(form, field.column, field.row, field.width, answer);
  }

  RollInWhy(form);
  form.Con.SetTextColor(7);
  std::array<Answer, 5> why;
  for (int k = 0; k < 5; ++k) why[static_cast<std::size_t>(k)] = EditField(form, 4, 11 + k, 73, PrintableChars);

  // The file order differs from the order of asking: keyword, five reasons, then the role's
  // answers. The artist adds 1 + 5 + 5 = 11 lines, the coder 1 + 5 + 3 = 9. The views point into
  // why and answers, so both must outlive the call to FinishWithRole.
  std::vector<std::string_view> lines{screen.keyword};
  for (const Answer& line : why) lines.push_back(line);
  for (std::size_t k = 0; k < screen.fields.size(); ++k) lines.push_back(answers.Role[k]);
  form.File.FinishWithRole(lines);
}

}  // namespace

void ShowScreen(pc::Machine& machine, std::span<const std::uint8_t, art::kScreenImageBytes> image) {
  art::ShowScreenImage(machine, image);
}

void ShowIntro(Form& form) {
  console::Console& con = form.Con;
  pc::Machine& machine = con.Machine();
  ShowScreen(machine, art::TitleScreen);
  console::HideCursor(con);
  FadeIn(machine, form.State.Base, kFadeDelay);
  SparkleWrite(con, 23, 15, "     coded by:  zandrovelmisch     ");
  con.WaitMs(200);
  bool first = true;
  // Flashes the credit in place: the sparkled text started at column 23 with five spaces, so its
  // words begin at column 28. The flag puts the pause between colours only.
  for (const std::uint8_t colour : {7, 15, 7, 15, 7}) {
    if (!first) con.WaitMs(100);
    first = false;
    con.MoveCursor(28, 15);
    con.SetTextColor(colour);
    con.ConsoleWrite(kCredit);
  }
  con.WaitMs(2000);
  // Drops keys pressed during the intro so that they do not act on the menu.
  con.FlushKeyboard();
}

std::uint16_t RoleMenu(Form& form) {
  // The item order must match RoleChoice, since RunForm compares the menu's result with those
  // values.
  console::MenuItems items{};
  items[0] = "   ascii artist   ";
  items[1] = "      distro      ";
  items[2] = "      coder!      ";
  items[3] = "       quit       ";
  return console::LightbarMenu(form.Con, console::MenuFlavour::Form, 4, 32, 16, 1, 7, 0x70, 0, 0, items);
}

// Twelve insertions slide the picture down and sixteen deletions pull it up again, past its
// starting place by four rows. At 20 ms a step this takes 560 ms.
void ScreenWipe(console::Console& con) {
  for (int k = 0; k < 12; ++k) {
    con.MoveCursor(1, 1);
    con.InsertLine();
    con.WaitMs(20);
  }
  for (int k = 0; k < 16; ++k) {
    con.MoveCursor(1, 1);
    con.DeleteLine();
    con.WaitMs(20);
  }
}

void AskApplicant(Form& form) {
  console::Console& con = form.Con;
  ShowScreen(con.Machine(), art::ApplicantScreen);
  Answers& answers = form.State.Applicant;
  for (const ApplicantField& field : kApplicantFields) {
    // The line editor writes characters without colours, so these three blanks give the area
    // code's cells their colour before editing.
    if (field.row == 14) {
      con.MoveCursor(18, 14);
      console::WritePipeText(con, "|07   ");
    }
    Answer& answer = answers.*field.answer;
    answer = EditField(form, field.column, field.row, field.width, *field.allowed);
    // Done before the file is created, because the abbreviation also forms the file name: "abc"
    // gives ABC-vRL.APP.
    if (field.upper_case) UpperCaseLetters(answer);
    Redraw(form, field.column, field.row, field.width, answer);
  }
  con.SetWindow(3, 8, 77, 17);
  form.File.CreateWithApplicant(answers.Abbreviation,
                                {answers.Handle, answers.Abbreviation, answers.RealName, answers.Email, answers.State,
                                 answers.AreaCode, answers.VoiceNumber, answers.DataNumber});
}

void AskArtist(Form& form) { AskRole(form, ArtistScreen()); }
void AskDistro(Form& form) { AskRole(form, DistroScreen()); }
void AskCoder(Form& form) { AskRole(form, CoderScreen()); }

void ClosingSequence(Form& form) {
  console::Console& con = form.Con;
  pc::Machine& machine = con.Machine();
  // The fade comes before the clearing and the new picture, so the change of screen happens while
  // the display is dark.
  FadeOut(machine, form.State.Base, kFadeDelay);
  con.SetTextColor(7);
  con.SetTextBackground(0);
  con.ClearWindow();
  ShowScreen(machine, art::TitleScreen);
  FadeIn(machine, form.State.Base, kFadeDelay);
  SparkleBlinkWrite(con, 14, 15, "vorla application program, coded by:  zandrovelmisch");
  SparkleBlinkWrite(con, 16, 16, "now send two works to our world headquaters at:");
  const std::string where = form.State.HqName.Str() + "      " + form.State.HqNumber.Str();
  SparkleBlinkWrite(con, 22, 17, where);
  music::EndFormMusic(form.Kit, con);
}

void RunForm(Form& form) {
  console::Console& con = form.Con;
  pc::Machine& machine = con.Machine();
  music::StartFormMusic(form.Kit);
  FadeOut(machine, form.State.Base, kFadeDelay);
  con.ClearWindow();
  ShowIntro(form);
  FadeOut(machine, form.State.Base, kFadeDelay);
  con.FlushKeyboard();
  ShowScreen(machine, art::MenuScreen);
  FadeIn(machine, form.State.Base, kFadeDelay);
  form.State.Choice = RoleMenu(form);
  // On this path no file is created, but the closing screen still appears and the music is still
  // ended.
  if (form.State.Choice == kEscape || form.State.Choice == kQuit) {
    ClosingSequence(form);
    return;
  }
  ScreenWipe(con);
  RedFlash(machine);
  // Must come before the role's questions: it creates the file that they append to and sets the
  // handle that the distro's first field starts with.
  AskApplicant(form);
  switch (form.State.Choice) {
    case kArtist:
      AskArtist(form);
      break;
    case kDistro:
      AskDistro(form);
      break;
    case kCoder:
      AskCoder(form);
      break;
    default:
      break;
  }
  ClosingSequence(form);
}

}  // namespace appform
