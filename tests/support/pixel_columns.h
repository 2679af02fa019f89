#pragma once
// Pixel readers for drawing tests: a column or row as runs of colours, so that a failing
// expectation prints the column it saw ("0..240:ffffff 241..249:ff0000").
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "surface.h"

inline std::string Runs(const std::vector<int64_t>& pixels) {
  std::string out;
  size_t start = 0;
  for (size_t i = 1; i <= pixels.size(); ++i) {
    if (i < pixels.size() && pixels[i] == pixels[start]) continue;
    char run[64];
    std::snprintf(run, sizeof run, "%s%zu..%zu:%06llx", out.empty() ? "" : " ", start, i - 1,
                  static_cast<unsigned long long>(pixels[start]));
    out += run;
    start = i;
  }
  return out;
}

inline std::string ColumnRuns(const Surface& s, int x) {
  std::vector<int64_t> pixels;
  for (int y = 0; y < s.Height(); ++y) pixels.push_back(s.Pixel(x, y));
  return Runs(pixels);
}

inline std::string RowRuns(const Surface& s, int y) {
  std::vector<int64_t> pixels;
  for (int x = 0; x < s.Width(); ++x) pixels.push_back(s.Pixel(x, y));
  return Runs(pixels);
}

// Rows of column x (or columns of row y) holding exactly the colour bgr.
inline std::vector<int> RowsWith(const Surface& s, int x, uint32_t bgr) {
  std::vector<int> rows;
  for (int y = 0; y < s.Height(); ++y) {
    if (s.Pixel(x, y) == bgr) rows.push_back(y);
  }
  return rows;
}

inline std::vector<int> ColumnsWith(const Surface& s, int y, uint32_t bgr) {
  std::vector<int> columns;
  for (int x = 0; x < s.Width(); ++x) {
    if (s.Pixel(x, y) == bgr) columns.push_back(x);
  }
  return columns;
}

// Index of the first differing pixel as "x,y a b", or "" when both images are equal.
inline std::string FirstDifference(const Surface& a, const Surface& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return "sizes differ";
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      if (a.Pixel(x, y) != b.Pixel(x, y)) {
        char text[96];
        std::snprintf(text, sizeof text, "%d,%d %06llx %06llx", x, y,
                      static_cast<unsigned long long>(a.Pixel(x, y)),
                      static_cast<unsigned long long>(b.Pixel(x, y)));
        return text;
      }
    }
  }
  return "";
}
