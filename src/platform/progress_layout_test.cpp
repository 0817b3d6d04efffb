/*
 * Checks the progress bar arithmetic against tables of worked values. Each table row is traced, so
 * a failure names its case, and EXPECT lets the later rows still run. Text sizes come from the
 * rows themselves, so the results depend on no font.
 */
#include "platform/progress_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/text.h"

namespace ormi {
namespace {

// Halves go up here, not to even: 0.125 gives floor(12.5 + 0.5) = 13, and -0.25 gives floor(-24.5)
// = -25. The huge fractions reach the 16-bit limits, and NaN counts as 0, which an intermediate
// update shows as 1.
TEST(ProgressLayoutTest, PercentFollowsTheOneAndNinetyNineRule) {
  struct {
    float fraction;
    bool final;
    int percent;
  } cases[] = {
      {0.004f, false, 1},
      {0.004f, true, 0},
      {0.0f, false, 1},
      {0.0f, true, 0},
      {0.125f, false, 13},
      {0.5f, false, 50},
      {0.996f, false, 99},
      {0.994f, false, 99},
      {1.0f, false, 99},
      {1.0f, true, 100},
      {0.333f, false, 33},
      {0.335f, true, 34},
      {-0.25f, false, -25},
      {-0.004f, true, 0},
      {1.5f, false, 150},
      {0.006f, false, 1},
      {1e9f, true, 32767},
      {-1e9f, true, -32768},
      {std::numeric_limits<float>::quiet_NaN(), false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.fraction << (c.final ? " final" : ""));
    EXPECT_EQ(ProgressPercent(c.fraction, c.final), c.percent);
  }
}

// Ties on both sides of an even number pin the rule: 1.5 and 2.5 both give 2. The values 1.49 and
// 1.51 are no ties and go to the nearest.
TEST(ProgressLayoutTest, RoundsHalvesToEven) {
  struct {
    double value;
    int rounded;
  } cases[] = {{0.5, 0},   {1.5, 2},  {2.5, 2},   {2645.5, 2646}, {2644.5, 2644},
               {94.5, 94}, {-0.5, 0}, {-1.5, -2}, {1.49, 1},      {1.51, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(RoundHalfEven(c.value), c.rounded);
  }
}

TEST(ProgressLayoutTest, CentresTheLabelOnTheOuterBox) {
  // A label measured w x h twips lands at (box/2 - round(w)/2, box/2 - round(h)/2),
  // each rounded half to even.
  struct {
    float fraction;
    bool final;
    double width, height;
    const char* label;
    int x, y;
    double covered;
  } cases[] = {
      {0.5f, false, 300, 195, "50%", 2646, 94, 2796},  // 2796-150, 192-97.5 -> 94
      {0.5f, false, 301, 195, "50%", 2646, 94, 2796},  // 2645.5 -> 2646
      {0.5f, false, 303, 197, "50%", 2644, 94, 2796},  // 2644.5 -> 2644, 93.5 -> 94
      {0.004f, false, 150.4, 194.5, "1%", 2721, 95, 22.368},
      {1.0f, true, 450, 195, "100%", 2571, 94, 5592},
      {0.0f, false, 150, 195, "1%", 2721, 94, 0},
      {-0.5f, false, 300, 195, "-50%", 2646, 94, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::u16string measured;
    // Keeps the text it was asked about, to show that the label measured is the label returned.
    auto measure = [&](const std::u16string& text) {
      measured = text;
      return TextSize{c.width, c.height};
    };
    const ProgressBarLayout layout = LayoutProgressBar(c.fraction, c.final, measure);
    EXPECT_EQ(Utf8FromUtf16(layout.label), c.label);
    EXPECT_EQ(measured, layout.label);
    EXPECT_EQ(layout.label_x, c.x);
    EXPECT_EQ(layout.label_y, c.y);
    // 0.004f is not exactly 0.004, so the product 22.368 is compared with a tolerance.
    EXPECT_NEAR(layout.covered_width, c.covered, 0.01);
  }
}

TEST(ProgressLayoutTest, ConvertsTwipsToPixels) {
  EXPECT_EQ(PixelsFromTwips(kProgressBoxWidth), 373);  // 372.8
  EXPECT_EQ(PixelsFromTwips(kProgressBoxHeight), 26);  // 25.6
  EXPECT_EQ(PixelsFromTwips(4680), 312);
  EXPECT_EQ(PixelsFromTwips(3195), 213);
  // 186.4 goes down, while the two sizes before it divide evenly by 15.
  EXPECT_EQ(PixelsFromTwips(2796), 186);
}

}  // namespace
}  // namespace ormi
