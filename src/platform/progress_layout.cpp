/*
 * Turns a fraction into a percentage, a label and its centred position, leaving text measurement
 * to the function passed in. The measured size is rounded first, and the position is then computed
 * from the rounded size.
 */
#include "platform/progress_layout.h"

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace ormi {

int RoundHalfEven(double value) {
  // nearbyint follows the current rounding mode, which is to-nearest-even
  // unless someone changed it; say so explicitly rather than rely on it.
  const int saved = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const double rounded = std::nearbyint(value);
  // The rounding mode belongs to the whole thread, so the caller's is put back.
  std::fesetround(saved);
  return static_cast<int>(rounded);
}

// lround takes halves away from zero, unlike RoundHalfEven: 37.5 twips are 2.5 pixels and give 3.
int PixelsFromTwips(double twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel)); }

int ProgressPercent(float fraction, bool final) {
  // The product is taken in single precision, the half added in double.
  const double raw = std::floor(static_cast<double>(fraction * 100.0f) + 0.5);
  int percent = 0;
  // NaN would fail both range tests below and reach the cast, which is undefined for it.
  if (std::isnan(raw)) {
    percent = 0;
  } else if (raw > std::numeric_limits<int16_t>::max()) {
    percent = std::numeric_limits<int16_t>::max();
  } else if (raw < std::numeric_limits<int16_t>::min()) {
    percent = std::numeric_limits<int16_t>::min();
  } else {
    percent = static_cast<int>(raw);
  }
  if (!final && percent == 0) return 1;
  if (!final && percent == 100) return 99;
  return percent;
}

ProgressBarLayout LayoutProgressBar(float fraction, bool final,
                                    const std::function<TextSize(const std::u16string&)>& measure,
                                    int box_width, int box_height) {
  ProgressBarLayout layout;
  const std::string digits = std::to_string(ProgressPercent(fraction, final));
  layout.label.assign(digits.begin(), digits.end());
  layout.label.push_back(u'%');
  const TextSize size = measure(layout.label);
  layout.label_width = RoundHalfEven(size.width);
  layout.label_height = RoundHalfEven(size.height);
  // Dividing by 2.0 keeps the half: 5592 and 301 give 2796 - 150.5 = 2645.5, rounded to 2646.
  layout.label_x = RoundHalfEven(box_width / 2.0 - layout.label_width / 2.0);
  layout.label_y = RoundHalfEven(box_height / 2.0 - layout.label_height / 2.0);
  // The raw fraction is used, not the percentage; NaN fails the test and leaves 0.
  if (fraction > 0) layout.covered_width = static_cast<double>(box_width) * fraction;
  return layout;
}

}  // namespace ormi
