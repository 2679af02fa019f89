#include "comparison_colors.h"

#include <gtest/gtest.h>

#include <string>

#include "trace_color_table.h"

namespace {

constexpr uint32_t Blue = 0xFF0000, Red = 0x0000FF, Green = 0x00FF00, Cyan = 0xFFFF00,
                   Magenta = 0xFF00FF, DarkGrey = 0x404040, Black = 0x000000;

struct ColorCase {
  uint32_t freeColor, avgColor, peak, reference;
};

// The colours the rule gives for the start-up pair and for pairs that take the first entries.
TEST(ComparisonColors, TakeTheFirstTwoEntriesTheUserDidNotChoose) {
  const ColorCase cases[] = {
      {Blue, Red, Green, Cyan},  // start-up
      {Red, Blue, Green, Cyan}, {Blue, Green, Red, Cyan},    {Green, Blue, Red, Cyan},
      {Red, Green, Blue, Cyan}, {Blue, Cyan, Red, Green},    {Cyan, Red, Blue, Green},
      {Green, Cyan, Blue, Red}, {Magenta, Black, Blue, Red}, {DarkGrey, Black, Blue, Red},
  };
  for (const ColorCase& c : cases) {
    const ComparisonColors colours = ComparisonColorsFor(c.freeColor, c.avgColor);
    EXPECT_EQ(colours.peak, c.peak) << std::hex << c.freeColor << " " << c.avgColor;
    EXPECT_EQ(colours.reference, c.reference) << std::hex << c.freeColor << " " << c.avgColor;
  }
}

// Every pair the two lists can show: the comparison colours are entries of the table, differ
// from both user colours and from each other, and every entry the rule passes over is taken.
TEST(ComparisonColors, NeverCollideForAnyPairOfUserColors) {
  for (const TraceColor& free : TraceColors) {
    for (const TraceColor& avg : TraceColors) {
      if (free.bgr == avg.bgr) continue;  // the lists never rest on the same entry
      const ComparisonColors colours = ComparisonColorsFor(free.bgr, avg.bgr);
      const std::string pair = std::string(free.name) + " / " + std::string(avg.name);
      size_t peak = TraceColors.size(), reference = TraceColors.size();
      for (size_t i = 0; i < TraceColors.size(); ++i) {
        if (TraceColors[i].bgr == colours.peak) peak = i;
        if (TraceColors[i].bgr == colours.reference) reference = i;
      }
      ASSERT_LT(peak, reference) << pair;
      ASSERT_LT(reference, TraceColors.size()) << pair;
      for (size_t i = 0; i < reference; ++i) {
        const bool taken = TraceColors[i].bgr == free.bgr || TraceColors[i].bgr == avg.bgr;
        EXPECT_EQ(taken, i != peak) << pair << ": entry " << TraceColors[i].name;
      }
    }
  }
}

}  // namespace
