// The arithmetic of the progress bar, apart from any window system: the
// percentage shown for a fraction, its label, and where the label sits so that
// it is centred on the box. Sizes and positions are in twips (15 per pixel),
// the units the progress box is laid out in.
#pragma once

#include <functional>
#include <string>

namespace ormi {

inline constexpr int kTwipsPerPixel = 15;

// The progress box's outer size in twips.
inline constexpr int kProgressBoxWidth = 5592;
inline constexpr int kProgressBoxHeight = 384;

// Rounds to the nearest integer, halves to the even neighbour.
int RoundHalfEven(double value);

// Twips to whole pixels, to the nearest pixel.
int PixelsFromTwips(double twips);

// The percentage shown for `fraction`: floor(fraction x 100 + 0.5), kept
// within 16 bits; an intermediate update never shows 0 or 100 (1 and 99).
int ProgressPercent(float fraction, bool final);

struct TextSize {
  double width = 0;   // twips
  double height = 0;  // twips
};

struct ProgressBarLayout {
  std::u16string label;  // "50%"
  int label_x = 0;       // twips from the box's top left
  int label_y = 0;
  int label_width = 0;  // the measured size, rounded
  int label_height = 0;
  // Width in twips of the part of the bar covered from the left; 0 when the
  // fraction is 0 or below, so that only the label shows.
  double covered_width = 0;
};

// Lays out one update of a box of `box_width` x `box_height` twips;
// `measure` gives the size of a label in the box's font.
ProgressBarLayout LayoutProgressBar(float fraction, bool final,
                                    const std::function<TextSize(const std::u16string&)>& measure,
                                    int box_width = kProgressBoxWidth,
                                    int box_height = kProgressBoxHeight);

}  // namespace ormi
