#include "comparison_colours.h"

#include <gtest/gtest.h>

#include <string>

#include "trace_colour_table.h"

namespace {

constexpr uint32_t Blue = 0xFF0000, Red = 0x0000FF, Green = 0x00FF00, Cyan = 0xFFFF00,
                   Magenta = 0xFF00FF, DarkGrey = 0x404040, Black = 0x000000;

struct ColourCase {
  uint32_t freeColor, avgColor, peak, reference;
};

// The colours the rule gives for the start-up pair and for pairs that take the first entries.
TEST(ComparisonColours, TakeTheFirstTwoEntriesTheUserDidNotChoose) {
  const ColourCase cases[] = {
      {Blue, Red, Green, Cyan},  // start-up
      {Red, Blue, Green, Cyan}, {Blue, Green, Red, Cyan},    {Green, Blue, Red, Cyan},
      {Red, Green, Blue, Cyan}, {Blue, Cyan, Red, Green},    {Cyan, Red, Blue, Green},
      {Green, Cyan, Blue, Red}, {Magenta, Black, Blue, Red}, {DarkGrey, Black, Blue, Red},
  };
  for (const ColourCase& c : cases) {
    const ComparisonColours colours = ComparisonColoursFor(c.freeColor, c.avgColor);
    EXPECT_EQ(colours.peak, c.peak) << std::hex << c.freeColor << " " << c.avgColor;
    EXPECT_EQ(colours.reference, c.reference) << std::hex << c.freeColor << " " << c.avgColor;
  }
}

// Every pair the two lists can show: the comparison colours are entries of the table, differ
// from both user colours and from each other, and every entry the rule passes over is taken.
TEST(ComparisonColours, NeverCollideForAnyPairOfUserColours) {
  for (const TraceColour& free : TraceColours) {
    for (const TraceColour& avg : TraceColours) {
      if (free.bgr == avg.bgr) continue;  // the lists never rest on the same entry
      const ComparisonColours colours = ComparisonColoursFor(free.bgr, avg.bgr);
      const std::string pair = std::string(free.name) + " / " + std::string(avg.name);
      size_t peak = TraceColours.size(), reference = TraceColours.size();
      for (size_t i = 0; i < TraceColours.size(); ++i) {
        if (TraceColours[i].bgr == colours.peak) peak = i;
        if (TraceColours[i].bgr == colours.reference) reference = i;
      }
      ASSERT_LT(peak, reference) << pair;
      ASSERT_LT(reference, TraceColours.size()) << pair;
      for (size_t i = 0; i < reference; ++i) {
        const bool taken = TraceColours[i].bgr == free.bgr || TraceColours[i].bgr == avg.bgr;
        EXPECT_EQ(taken, i != peak) << pair << ": entry " << TraceColours[i].name;
      }
    }
  }
}

}  // namespace
