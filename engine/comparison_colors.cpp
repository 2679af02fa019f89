#include "comparison_colors.h"

#include <cstddef>

#include "trace_color_table.h"

// Two user colours leave at least two entries free.
static_assert(TraceColors.size() >= 4);

namespace {

size_t NextFree(size_t from, uint32_t freeColor, uint32_t avgColor) {
  size_t i = from;
  while (TraceColors[i].bgr == freeColor || TraceColors[i].bgr == avgColor) ++i;
  return i;
}

}  // namespace

ComparisonColors ComparisonColorsFor(uint32_t freeColor, uint32_t avgColor) {
  const size_t peak = NextFree(0, freeColor, avgColor);
  const size_t reference = NextFree(peak + 1, freeColor, avgColor);
  return {TraceColors[peak].bgr, TraceColors[reference].bgr};
}
