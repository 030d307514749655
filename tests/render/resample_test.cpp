// Resizing lines on their way to the PNG: the 4:3 shape and thumbnails.
#include "render/resample.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Lines = std::vector<std::vector<std::uint8_t>>;

template <class Stage>
void Through(Stage& stage, const Lines& in) {
  for (const auto& line : in) EXPECT_TRUE(stage.Line(line.data()));
}

std::vector<std::uint8_t> Grey(int width, std::uint8_t level) { return std::vector<std::uint8_t>(width * 3, level); }

TEST(SharpBilinear, FlatAreasStaySharpAndEdgesBlendOnce) {
  // 400 lines to 540: 0 above, 255 below line 200.
  Lines in, out;
  for (int i = 0; i < 400; ++i) in.push_back(Grey(2, i < 200 ? 0 : 255));
  render::SharpBilinearLines stage(2, 400, 540, [&](const std::uint8_t* p) {
    out.emplace_back(p, p + 6);
    return true;
  });
  Through(stage, in);
  ASSERT_EQ(out.size(), 540u);
  int blended = 0;
  for (const auto& line : out) blended += line[0] != 0 && line[0] != 255;
  EXPECT_LE(blended, 2) << "a step of 0.74 source lines blends at most two lines at an edge";
  EXPECT_EQ(out[0][0], 0);
  EXPECT_EQ(out[268][0], 0);
  EXPECT_EQ(out[272][0], 255);
  EXPECT_EQ(out[539][0], 255);
}

TEST(SharpBilinear, WholeMultiplesRepeatLines) {
  Lines in = {Grey(1, 10), Grey(1, 20)}, out;
  render::SharpBilinearLines stage(1, 2, 6, [&](const std::uint8_t* p) {
    out.emplace_back(p, p + 3);
    return true;
  });
  Through(stage, in);
  ASSERT_EQ(out.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i][0], i < 3 ? 10 : 20) << i;
}

TEST(AreaAverage, EachTargetPixelIsTheMeanOfWhatItCovers) {
  struct Case {
    int sw, sh, tw, th;
  };
  for (const Case& c : {Case{4, 4, 2, 2}, Case{9, 7, 4, 3}, Case{720, 400, 100, 56}}) {
    // A checkerboard of 0 and 240: every target pixel of an even split is 120; uneven
    // splits stay between the two.
    Lines in, out;
    for (int y = 0; y < c.sh; ++y) {
      std::vector<std::uint8_t> line;
      for (int x = 0; x < c.sw; ++x) line.insert(line.end(), 3, (x + y) % 2 ? 240 : 0);
      in.push_back(line);
    }
    render::AreaAverage stage(c.sw, c.sh, c.tw, c.th, [&](const std::uint8_t* p) {
      out.emplace_back(p, p + c.tw * 3);
      return true;
    });
    Through(stage, in);
    ASSERT_EQ(static_cast<int>(out.size()), c.th);
    for (const auto& line : out) {
      for (std::uint8_t v : line) {
        EXPECT_GT(v, 60);
        EXPECT_LT(v, 180);
      }
    }
    if (c.sw % c.tw == 0 && c.sh % c.th == 0 && (c.sw / c.tw) % 2 == 0) {
      EXPECT_EQ(out[0][0], 120);
    }
  }
}

TEST(AreaAverage, AFlatColourStaysExact) {
  Lines in(10, std::vector<std::uint8_t>{7, 77, 177, 7, 77, 177, 7, 77, 177}), out;
  render::AreaAverage stage(3, 10, 2, 7, [&](const std::uint8_t* p) {
    out.emplace_back(p, p + 6);
    return true;
  });
  Through(stage, in);
  ASSERT_EQ(out.size(), 7u);
  for (const auto& line : out) EXPECT_EQ(line, (std::vector<std::uint8_t>{7, 77, 177, 7, 77, 177}));
}

}  // namespace
