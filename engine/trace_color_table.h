#pragma once
// The eight named trace colours of both colour lists, in list order, shared by the window and
// the rules that pick the comparison traces' colours. Colours are 0x00BBGGRR (red in the low
// byte).
#include <array>
#include <cstdint>
#include <string_view>

struct TraceColor {
  std::string_view name;
  uint32_t bgr;
};

inline constexpr std::array<TraceColor, 8> TraceColors{{
    {"Blue", 0xFF0000},
    {"Red", 0x0000FF},
    {"Green", 0x00FF00},
    {"Cyan", 0xFFFF00},
    {"Magenta", 0xFF00FF},
    {"Light Grey", 0x808080},
    {"Dark Grey", 0x404040},
    {"Black", 0x000000},
}};
