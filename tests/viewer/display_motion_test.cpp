#include <gtest/gtest.h>

#include "display_fixture.h"
#include "viewer/scroll.h"

namespace {

using namespace viewer_test;

viewer::ScrollMotion Motion(int height, int position, int velocity, int decay = 0) {
  viewer::ScrollMotion m;
  m.VirtualHeight = static_cast<std::uint16_t>(height);
  m.Bottom = (height - 25) * 16;
  m.ScrollPosition = position;
  m.Velocity = static_cast<std::int8_t>(velocity);
  m.DecayCounter = decay;
  return m;
}

struct FrameCase {
  const char* what;
  int height, position, velocity, decay;
  std::uint8_t last_key, scan;
  int to_position, to_velocity;
};

class OneFrame : public ::testing::TestWithParam<FrameCase> {};

TEST_P(OneFrame, MovesAndBounces) {
  const FrameCase& c = GetParam();
  viewer::ScrollMotion m = Motion(c.height, c.position, c.velocity, c.decay);
  m.Frame(c.last_key, c.scan);
  EXPECT_EQ(m.ScrollPosition, c.to_position) << c.what;
  EXPECT_EQ(m.Velocity, c.to_velocity) << c.what;
}

// Height 100: bottom position 1200. Decay 0 means no decay step this frame.
INSTANTIATE_TEST_SUITE_P(
    Cases, OneFrame,
    ::testing::Values(
        FrameCase{"bottom bounce halves, truncated", 100, 1197, 5, 0, 0, 0, 1200, -2},
        FrameCase{"a velocity of 1 bounces to rest", 100, 1200, 1, 0, 0, 0, 1200, 0},
        FrameCase{"top bounce", 100, 3, -7, 0, 0, 0, 0, 3},
        FrameCase{"top bounce of -1", 100, 0, -1, 0, 0, 0, 0, 0},
        FrameCase{"decay on the third frame", 100, 500, 10, 2, 0, 0, 510, 9},
        FrameCase{"decay towards zero from below", 100, 500, -10, 2, 0, 0, 490, -9},
        FrameCase{"space stops", 100, 500, 40, 0, 32, 0, 500, 0},
        FrameCase{"home stops at the top", 100, 500, 40, 0, 0, kHome, 0, 0},
        FrameCase{"end stops at the bottom", 100, 500, -40, 0, 0, kEnd, 1200, 0},
        FrameCase{"up pushes 3", 100, 500, 0, 0, 0, kUp, 497, -3},
        FrameCase{"down pushes 3", 100, 500, 0, 0, 0, kDown, 503, 3},
        FrameCase{"page up far from the top", 100, 161, 0, 0, 0, kPageUp, 145, -16},
        FrameCase{"page up within ten rows of the top", 100, 160, 0, 0, 0, kPageUp, 154, -6},
        FrameCase{"page down far from the bottom", 100, 1119, 0, 0, 0, kPageDown, 1135, 16},
        FrameCase{"page down within five rows of the bottom", 100, 1120, 0, 0, 0, kPageDown, 1126, 6},
        FrameCase{"page down on a picture under 30 rows", 29, 0, 0, 0, 0, kPageDown, 6, 6},
        FrameCase{"the velocity stops at 127", 200, 100, 120, 0, 0, kPageDown, 227, 127},
        FrameCase{"the velocity stops at -128", 200, 2000, -120, 0, 0, kPageUp, 1872, -128},
        FrameCase{"a scan code byte as last key does nothing", 100, 500, 0, 0, 80, 0, 500, 0}));

TEST(Motion, RepeatedPagesSaturateTheVelocity) {
  viewer::ScrollMotion down = Motion(255, 0, 0);
  viewer::ScrollMotion up = Motion(255, 230 * 16, 0);
  int max_v = 0, min_v = 0;
  for (int i = 0; i < 12; ++i) {
    down.Frame(0, kPageDown);
    up.Frame(0, kPageUp);
    max_v = std::max<int>(max_v, down.Velocity);
    min_v = std::min<int>(min_v, up.Velocity);
  }
  EXPECT_EQ(max_v, 127);
  EXPECT_EQ(min_v, -128);
}

TEST(Motion, SpaceAsTheLastKeyHoldsEveryFollowingFrame) {
  viewer::ScrollMotion m = Motion(100, 600, 20);
  for (int i = 0; i < 5; ++i) m.Frame(32, 0);
  EXPECT_EQ(m.ScrollPosition, 600);
  m.DecayCounter = 0;
  m.Frame(32, kDown);  // a push in the same frame still counts after Space's stop
  EXPECT_EQ(m.Velocity, 3);
}

}  // namespace
