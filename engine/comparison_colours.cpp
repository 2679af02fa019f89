#include "comparison_colours.h"

#include <cstddef>

#include "trace_colour_table.h"

// Two user colours leave at least two entries free.
static_assert(TraceColours.size() >= 4);

namespace {

size_t NextFree(size_t from, uint32_t freeColor, uint32_t avgColor) {
  size_t i = from;
  while (TraceColours[i].bgr == freeColor || TraceColours[i].bgr == avgColor) ++i;
  return i;
}

}  // namespace

ComparisonColours ComparisonColoursFor(uint32_t freeColor, uint32_t avgColor) {
  const size_t peak = NextFree(0, freeColor, avgColor);
  const size_t reference = NextFree(peak + 1, freeColor, avgColor);
  return {TraceColours[peak].bgr, TraceColours[reference].bgr};
}
