#pragma once
// The one line rasteriser of the surfaces. The plotter's average line relies on its rule for
// one-column segments; its tests compare the two.
//
// A line from (x0, y0) to (x1, y1) has n = max(|dx|, |dy|) steps; the end point is not one of
// them. Step i (0 <= i < n) lies i pixels from the start along the major axis (x when
// |dx| >= |dy|) and round(i x |d minor| / n) pixels along the minor axis, halves away from the
// start: the integer line that Bresenham's algorithm draws. Horizontal and vertical lines are
// exact runs.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

__extension__ using LineWide = __int128;

// Calls visit(i, x, y) for the steps that lie inside [0, width) x [0, height), in order of i.
// Far end points cost nothing: only the steps inside the raster along the major axis are
// walked.
template <typename Visit>
void VisitLinePixels(int x0, int y0, int x1, int y1, int width, int height, Visit&& visit) {
  const long long dx = static_cast<long long>(x1) - x0;
  const long long dy = static_cast<long long>(y1) - y0;
  const long long adx = std::llabs(dx), ady = std::llabs(dy);
  const long long n = std::max(adx, ady);
  if (n == 0 || width <= 0 || height <= 0) return;
  const bool xMajor = adx >= ady;
  const long long major0 = xMajor ? x0 : y0, minor0 = xMajor ? y0 : x0;
  const long long majorSize = xMajor ? width : height, minorSize = xMajor ? height : width;
  const int majorSign = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const int minorSign = (xMajor ? dy : dx) < 0 ? -1 : 1;
  const long long minorDelta = xMajor ? ady : adx;

  // Steps whose major coordinate lies inside the raster.
  long long first = majorSign > 0 ? -major0 : major0 - majorSize + 1;
  long long last = majorSign > 0 ? majorSize - 1 - major0 : major0;
  first = std::max(first, 0LL);
  last = std::min(last, n - 1);
  if (first > last) return;

  // Minor offset of step i is floor((2 i d + n) / 2n); walk it incrementally from `first`.
  const long long twoN = 2 * n;
  long long offset = 0, remainder = n;  // step 0; a line that starts inside needs no division
  if (first > 0 && first < (1LL << 30) && minorDelta < (1LL << 31)) {  // fits in 64 bits
    const long long start = 2 * first * minorDelta + n;
    offset = start / twoN;
    remainder = start % twoN;
  } else if (first > 0) {
    const LineWide start = LineWide(2) * first * minorDelta + n;
    offset = static_cast<long long>(start / twoN);
    remainder = static_cast<long long>(start % twoN);
  }
  for (long long i = first; i <= last; ++i) {
    const long long minor = minor0 + minorSign * offset;
    if (minor >= 0 && minor < minorSize) {
      const long long major = major0 + majorSign * i;
      if (xMajor) {
        visit(i, static_cast<int>(major), static_cast<int>(minor));
      } else {
        visit(i, static_cast<int>(minor), static_cast<int>(major));
      }
    } else if ((minorSign > 0) == (minor >= minorSize)) {
      return;  // the minor coordinate only moves further out
    }
    remainder += 2 * minorDelta;
    if (remainder >= twoN) {
      remainder -= twoN;
      ++offset;
    }
  }
}

// The number of steps of a line, which the dash pattern advances by.
inline long long LineStepCount(int x0, int y0, int x1, int y1) {
  return std::max(std::llabs(static_cast<long long>(x1) - x0),
                  std::llabs(static_cast<long long>(y1) - y0));
}
