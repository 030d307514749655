// Where the picture goes in the window and how it is scaled.
#include <gtest/gtest.h>

#include "frontend/window_layout.h"

namespace frontend {
namespace {

TEST(WindowLayoutTest, PictureFitsAndScalesCrisply) {
  struct Case {
    int picture_width, output_width, output_height;
    bool four_by_three;
    PictureLayout expected;
  };
  const Case cases[] = {
      // 4:3: 720x400 shown 720x540, nearest to 1x1 then a linear stretch.
      {720, 720, 540, true, {0, 0, 720, 540, 1, 1, true}},
      {720, 1440, 1080, true, {0, 0, 1440, 1080, 2, 2, true}},
      {720, 1920, 1080, true, {240, 0, 1440, 1080, 2, 2, true}},  // pillar-boxed
      {720, 1024, 1024, true, {0, 128, 1024, 768, 1, 1, true}},   // letter-boxed
      {640, 640, 480, true, {0, 0, 640, 480, 1, 1, true}},
      {640, 1280, 960, true, {0, 0, 1280, 960, 2, 2, true}},
      {720, 300, 200, true, {17, 0, 266, 200, 1, 1, true}},  // smaller than the picture
      // Square pixels: integer multiples only, centred, nothing blended.
      {720, 720, 400, false, {0, 0, 720, 400, 1, 1, false}},
      {720, 1500, 900, false, {30, 50, 1440, 800, 2, 2, false}},
      {720, 1439, 1000, false, {359, 300, 720, 400, 1, 1, false}},
      {640, 1920, 1200, false, {0, 0, 1920, 1200, 3, 3, false}},
      {720, 360, 400, false, {0, 100, 360, 200, 1, 1, true}},  // too small: fitted, linear
  };
  for (const Case& c : cases) {
    const PictureLayout got = LayoutPicture(c.picture_width, 400, c.output_width, c.output_height, c.four_by_three);
    const std::string where = std::to_string(c.picture_width) + " in " + std::to_string(c.output_width) + "x" +
                              std::to_string(c.output_height) + (c.four_by_three ? " 4:3" : " square");
    EXPECT_EQ(got.x, c.expected.x) << where;
    EXPECT_EQ(got.y, c.expected.y) << where;
    EXPECT_EQ(got.width, c.expected.width) << where;
    EXPECT_EQ(got.height, c.expected.height) << where;
    EXPECT_EQ(got.prescale_x, c.expected.prescale_x) << where;
    EXPECT_EQ(got.prescale_y, c.expected.prescale_y) << where;
    EXPECT_EQ(got.linear, c.expected.linear) << where;
  }
}

TEST(WindowLayoutTest, FirstWindowIsTheLargestMultipleThatFits) {
  EXPECT_EQ(InitialWindowScale(ShapeOf(720, 400, true), 1024, 768), 1);
  EXPECT_EQ(InitialWindowScale(ShapeOf(720, 400, true), 1920, 1200), 2);
  EXPECT_EQ(InitialWindowScale(ShapeOf(720, 400, false), 2560, 1440), 3);
  EXPECT_EQ(InitialWindowScale(ShapeOf(720, 400, true), 640, 480), 1);  // never below 1
}

}  // namespace
}  // namespace frontend
