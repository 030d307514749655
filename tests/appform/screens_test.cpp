// The three built-in screens hold the regions, texts and colours the program draws over.
#include "art/screens.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Reads the screen images as text cells, skipping the header and turning a one-based column and
// row into a byte offset: column 4 of row 9 is 8 * 160 + 3 * 2 = 1286, with the attribute one byte
// later. The tests use it to pin down the places other drawing relies on, such as field columns,
// menu rows and blank areas, so moving anything in an image shows up here.
struct Cells {
  const std::uint8_t* cells;
  explicit Cells(const std::array<std::uint8_t, art::kScreenImageBytes>& image)
      : cells(image.data() + art::kScreenHeaderBytes) {}
  std::uint8_t Char(int column, int row) const { return cells[(row - 1) * 160 + (column - 1) * 2]; }
  std::uint8_t Attr(int column, int row) const { return cells[(row - 1) * 160 + (column - 1) * 2 + 1]; }
  std::string Text(int column, int row, int count) const {
    std::string out;
    for (int k = 0; k < count; ++k) out += static_cast<char>(Char(column + k, row));
    return out;
  }
};

// The words are stored low byte first. The third is the product of the first two at two bytes a
// cell: 80 * 100 * 2 = 16000.
TEST(Screens, HeaderWords) {
  for (const auto* image : {&art::TitleScreen, &art::MenuScreen, &art::ApplicantScreen}) {
    EXPECT_EQ((*image)[0] | (*image)[1] << 8, 80);
    EXPECT_EQ((*image)[2] | (*image)[3] << 8, 100);
    EXPECT_EQ((*image)[4] | (*image)[5] << 8, 16000);
  }
}

TEST(Screens, ApplicantLinesFieldsAndFrame) {
  struct Line {
    int row;
    std::string label;
    int column, width;
  };
  // Column and width describe the blank input area, not the label.
  const Line lines[] = {
      {9, "handle", 16, 28}, {10, "three letter abr", 26, 3}, {11, "real name", 19, 25}, {12, "email address", 23, 28},
      {13, "state", 15, 2},  {14, "areacode", 18, 3},         {15, "voice num", 19, 7},  {16, "data num", 18, 7}};
  const Cells s(art::ApplicantScreen);
  for (const Line& line : lines) {
    const std::string head = ".%(" + line.label + " : ";
    EXPECT_EQ(s.Text(4, line.row, static_cast<int>(head.size())), head) << line.row;
    // Ties the table to the label's length: ".%(handle : " is 12 characters from column 4, so the
    // field starts at 16.
    EXPECT_EQ(4 + static_cast<int>(head.size()), line.column) << line.row;
    EXPECT_EQ(s.Attr(4, line.row), 7);
    EXPECT_EQ(s.Attr(5, line.row), 7);
    EXPECT_EQ(s.Attr(6, line.row), 15);
    // Stops before the blank that separates the colon from the field, so that cell's colour is
    // left open.
    for (int k = 7; k < line.column - 1; ++k) EXPECT_EQ(s.Attr(k, line.row), 7) << line.row << ":" << k;
    EXPECT_EQ(s.Text(line.column, line.row, line.width), std::string(static_cast<std::size_t>(line.width), ' '));
    EXPECT_EQ(s.Text(line.column + line.width, line.row, 3), ")%.");
    EXPECT_EQ(s.Attr(line.column + line.width, line.row), 15);
    EXPECT_EQ(s.Attr(line.column + line.width + 1, line.row), 7);
  }
  // The side borders run one row above the first field and one below the last.
  for (int row = 8; row <= 17; ++row) {
    EXPECT_NE(s.Char(2, row), ' ') << row;
    EXPECT_NE(s.Char(78, row), ' ') << row;
  }
}

TEST(Screens, MenuRoleNamesWhereTheMenuRedrawsThem) {
  const Cells s(art::MenuScreen);
  // Each name is padded to 18 characters, columns 32 to 49, so redrawing one covers the whole of
  // another.
  const char* items[] = {"   ascii artist   ", "      distro      ", "      coder!      ", "       quit       "};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(s.Text(32, 16 + k, 18), items[k]);
    for (int column = 32; column <= 49; ++column) EXPECT_EQ(s.Attr(column, 16 + k), 7);
  }
}

TEST(Screens, TitleRowsBelowTheBannerAreBlank) {
  const Cells s(art::TitleScreen);
  for (int row = 13; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      // Character 0 is accepted as well as a blank, since both show as an empty cell.
      EXPECT_TRUE(s.Char(column, row) == ' ' || s.Char(column, row) == 0) << row << ":" << column;
      EXPECT_EQ(s.Attr(column, row) & 0x70, 0) << row << ":" << column;
    }
  }
  int banner = 0;
  for (int row = 7; row <= 12; ++row) {
    for (int column = 1; column <= 80; ++column) banner += s.Char(column, row) != ' ';
  }
  // A lower bound out of 480 cells, enough to prove a banner is there without fixing its drawing.
  EXPECT_GT(banner, 100);
}

}  // namespace
