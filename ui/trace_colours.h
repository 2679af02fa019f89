#pragma once
// The eight named trace colours of both colour lists and the three grid styles, in list order.
// Colours are 0x00BBGGRR (red in the low byte).
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "surface.h"

struct TraceColour {
  std::string_view name;
  uint32_t bgr;
};

inline constexpr std::array<TraceColour, 8> TraceColours{{
    {"Blue", 0xFF0000},
    {"Red", 0x0000FF},
    {"Green", 0x00FF00},
    {"Cyan", 0xFFFF00},
    {"Magenta", 0xFF00FF},
    {"Light Grey", 0x808080},
    {"Dark Grey", 0x404040},
    {"Black", 0x000000},
}};

inline constexpr std::array<std::string_view, 3> GridStyleNames{"Solid", "Dashed", "Dotted"};

// Index into TraceColours of the first entry with this colour; none when no entry has it.
std::optional<int> TraceColourIndex(uint32_t bgr);
// The colour of a list entry by its name; none for a name not in the table.
std::optional<uint32_t> TraceColourByName(std::string_view name);
// "Dashed" and "Dotted" give their styles; every other text gives solid lines.
LineStyle GridStyleFromName(std::string_view name);

// The two colour lists must never rest on the same entry: when they do, the average list
// moves on to the next entry, from the last back to the first. Returns the average list's
// index after the rule; count is the number of entries (both lists hold the same table).
int AverageIndexAfterChange(int freeIndex, int avgIndex, int count);
