#pragma once
// The colours of the two comparison traces, picked from the colour table so that they never
// collide with the user's two choices. Colours are 0x00BBGGRR.
#include <cstdint>

struct ComparisonColors {
  uint32_t peak;       // the first table entry that is neither freeColor nor avgColor
  uint32_t reference;  // the next such entry after the peak trace's
};

// Recomputed from the current free-run and average colours, so an options change moves them.
ComparisonColors ComparisonColorsFor(uint32_t freeColor, uint32_t avgColor);
