#pragma once
// The grid styles in list order, and the rules of the colour lists over the colour table.
// Colours are 0x00BBGGRR (red in the low byte).
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "surface.h"
#include "trace_color_table.h"

inline constexpr std::array<std::string_view, 3> GridStyleNames{"Solid", "Dashed", "Dotted"};

// Index into TraceColors of the first entry with this colour; none when no entry has it.
std::optional<int> TraceColorIndex(uint32_t bgr);
// The colour of a list entry by its name; none for a name not in the table.
std::optional<uint32_t> TraceColorByName(std::string_view name);
// "Dashed" and "Dotted" give their styles; every other text gives solid lines.
LineStyle GridStyleFromName(std::string_view name);

// The two colour lists must never rest on the same entry: when they do, the average list
// moves on to the next entry, from the last back to the first. Returns the average list's
// index after the rule; count is the number of entries (both lists hold the same table).
int AverageIndexAfterChange(int freeIndex, int avgIndex, int count);
