/*
 * Looks up trace colours by value or name, turns names into grid styles and keeps two list
 * selections apart.
 */
#include "trace_colors.h"

std::optional<int> TraceColorIndex(uint32_t bgr) {
  for (int i = 0; i < static_cast<int>(TraceColors.size()); ++i) {
    if (TraceColors[i].bgr == bgr) return i;
  }
  return std::nullopt;
}

std::optional<uint32_t> TraceColorByName(std::string_view name) {
  for (const TraceColor& colour : TraceColors) {
    if (colour.name == name) return colour.bgr;
  }
  return std::nullopt;
}

LineStyle GridStyleFromName(std::string_view name) {
  if (name == "Dashed") return LineStyle::Dashed;
  if (name == "Dotted") return LineStyle::Dotted;
  return LineStyle::Solid;
}

int AverageIndexAfterChange(int freeIndex, int avgIndex, int count) {
  // A negative index means no entry, which both lists may share; a single entry leaves nowhere to
  // move.
  if (count <= 1 || freeIndex < 0 || freeIndex != avgIndex) return avgIndex;
  // With 8 entries, both on 7 gives 8 % 8 = 0.
  return (avgIndex + 1) % count;
}
