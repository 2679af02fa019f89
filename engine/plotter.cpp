#include "plotter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

// The plotter's picture of the last frame: which surfaces it drew on and their revisions
// afterwards, the view it drew, and where its traces lie. While all of that still holds, the
// next frame only repaints the rows between each column's old and new bar top and the pixels
// of the old and the new line.
struct PlotterMemory {
  const Surface* scope = nullptr;
  const Surface* scopeBuff = nullptr;
  const Surface* grid = nullptr;
  uint64_t scopeRevision = 0, scopeBuffRevision = 0, gridRevision = 0;
  uint32_t scopeBack = 0, scopeBuffBack = 0;
  int firstBin = 0, width = 0, height = 0;
  uint32_t barPixel = 0, linePixel = 0;
  // Per column: the bar's top row (height when there is none) and the run of rows the line
  // covers (a polyline with one point per column covers one run; empty when low > high).
  std::vector<int> barTop, lineLow, lineHigh;
  // Scratch of the frame being drawn: the new bars and line, and the rows each block of
  // columns had its bars repainted in.
  std::vector<int> newBarTop, newLineLow, newLineHigh, blockLow, blockHigh;
};

namespace {

constexpr int Block = 32;  // columns of one bar block: two cache lines of pixels

// Nearest row, halves to even. Far-off levels are pinned first (far beyond any plot, so the
// pixels do not change) so that the conversion to int is always defined; adding and removing
// 1.5 x 2^23 rounds a float of magnitude below 2^22 in the default rounding mode.
int RowOf(float y) {
  constexpr float Limit = 1e6f, Round = 12582912.0f;
  if (!(y >= -Limit)) y = -Limit;
  if (y > Limit) y = Limit;
  return static_cast<int>((y + Round) - Round);
}

// Pixel access to one frame's three surfaces. Scope and ScopeBuff are width x height.
struct FrameRaster {
  uint32_t* scope;
  uint32_t* buff;
  const uint32_t* grid;
  long scopeStride, buffStride, gridStride;  // in pixels
  int width, height;
  int gridColumns;  // columns of Grid from FirstBin on, 0..width
  int gridRows;
  uint32_t scopeBack, buffBack;

  uint32_t GridUnder(int x, int y) const {
    return x < gridColumns && y < gridRows ? grid[y * gridStride + x] : scopeBack;
  }
  void Put(int x, int y, uint32_t buffPixel) {
    buff[y * buffStride + x] = buffPixel;
    scope[y * scopeStride + x] = GridUnder(x, y) & buffPixel;
  }
};

FrameRaster RasterOf(const AnalyzerState& state, const PlotSurfaces& surfaces) {
  const Surface& grid = surfaces.Grid;
  FrameRaster r{};
  r.width = state.ScopeWidth;
  r.height = state.ScopeHeight;
  QImage& scope = surfaces.Scope.Image();
  QImage& buff = surfaces.ScopeBuff.Image();
  r.scope = reinterpret_cast<uint32_t*>(scope.bits());
  r.buff = reinterpret_cast<uint32_t*>(buff.bits());
  r.scopeStride = scope.bytesPerLine() / 4;
  r.buffStride = buff.bytesPerLine() / 4;
  const int firstBin = std::min<int>(state.FirstBin, grid.Width());
  r.gridColumns = std::clamp(grid.Width() - firstBin, 0, r.width);
  r.gridRows = std::min(grid.Height(), r.height);
  r.gridStride = grid.Image().bytesPerLine() / 4;
  r.grid = reinterpret_cast<const uint32_t*>(grid.Image().constBits()) + firstBin;
  r.scopeBack = PixelFromBgr(surfaces.Scope.BackColor());
  r.buffBack = PixelFromBgr(surfaces.ScopeBuff.BackColor());
  return r;
}

// The bounding box of the pixels a frame repaints.
struct ChangeBox {
  int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;  // inclusive

  void Add(int x0, int x1, int y0, int y1) {  // columns x0 .. x1, rows y0 .. y1, inclusive
    if (x0 > x1 || y0 > y1) return;
    left = std::min(left, x0);
    right = std::max(right, x1);
    top = std::min(top, y0);
    bottom = std::max(bottom, y1);
  }
  ScopeChange Rectangle() const {
    if (right < left) return {};
    return {left, top, right - left + 1, bottom - top + 1};
  }
};

bool MemoryHolds(const PlotterMemory& m, const AnalyzerState& state, const PlotSurfaces& s) {
  return m.scope == &s.Scope && m.scopeBuff == &s.ScopeBuff && m.grid == &s.Grid &&
         m.scopeRevision == s.Scope.Revision() && m.scopeBuffRevision == s.ScopeBuff.Revision() &&
         m.gridRevision == s.Grid.Revision() && m.scopeBack == s.Scope.BackColor() &&
         m.scopeBuffBack == s.ScopeBuff.BackColor() && m.firstBin == state.FirstBin &&
         m.width == state.ScopeWidth && m.height == state.ScopeHeight;
}

// The bins that exist and are in view: FirstBin .. LastBin, never past N/2 - 1.
struct BinRange {
  int first, last;
};

BinRange DrawnBins(const AnalyzerState& state) {
  const long available =
      std::min({static_cast<long>(state.WindowSize / 2), static_cast<long>(state.RealOut.size()),
                static_cast<long>(state.AvgSpectrum.size())});
  return {std::max<int>(state.FirstBin, 0),
          static_cast<int>(std::min<long>(state.LastBin, available - 1))};
}

// Bar tops per column.
void ComputeBarTops(const AnalyzerState& state, BinRange bins, std::vector<int>& barTop) {
  const int height = state.ScopeHeight;
  std::fill(barTop.begin(), barTop.end(), height);
  if (!state.FreeRun) return;
  const int width = static_cast<int>(barTop.size());
  for (int b = bins.first; b <= bins.last; ++b) {
    const int x = b - state.FirstBin;
    if (x >= width) break;
    barTop[x] = std::clamp(RowOf(state.RealOut[b] * state.YScale), 0, height);
  }
}

// Repaints the bars block by block of 32 columns, each over the rows
// where its old and new bars differ: from the higher top to the lower one, or to the bottom
// when the old pixels are not known or have another colour.
void PaintBars(FrameRaster& r, PlotterMemory& m, bool incremental, uint32_t barPixel,
               ChangeBox& changed) {
  const bool keepsBottom = incremental && barPixel == m.barPixel;
  const int* oldTop = m.barTop.data();
  const int* newTop = m.newBarTop.data();
  for (int x0 = 0; x0 < r.width; x0 += Block) {
    const int x1 = std::min(x0 + Block, r.width);
    int low = r.height, high = 0;
    for (int x = x0; x < x1; ++x) {
      low = std::min({low, oldTop[x], newTop[x]});
      high = std::max({high, oldTop[x], newTop[x]});
    }
    if (!incremental) low = 0;
    if (!keepsBottom) high = r.height;
    m.blockLow[x0 / Block] = low;
    m.blockHigh[x0 / Block] = high;
    changed.Add(x0, x1 - 1, low, high - 1);
    const int gridEnd = std::clamp(r.gridColumns, x0, x1);
    for (int y = low; y < high; ++y) {
      uint32_t* buff = r.buff + y * r.buffStride;
      uint32_t* scope = r.scope + y * r.scopeStride;
      const uint32_t* grid = r.grid + y * r.gridStride;
      const int columnsOnGrid = y < r.gridRows ? gridEnd : x0;
      if (columnsOnGrid == x0 + Block) {  // the usual whole block over the grid: one pass
        for (int x = x0; x < x0 + Block; ++x) {
          const uint32_t pixel = y >= newTop[x] ? barPixel : r.buffBack;
          buff[x] = pixel;
          scope[x] = grid[x] & pixel;
        }
        continue;
      }
      for (int x = x0; x < x1; ++x) buff[x] = y >= newTop[x] ? barPixel : r.buffBack;
      for (int x = x0; x < columnsOnGrid; ++x) scope[x] = grid[x] & buff[x];
      for (int x = columnsOnGrid; x < x1; ++x) scope[x] = r.scopeBack & buff[x];
    }
  }
}

// Adds rows first..last (either order) of column x to the line's runs, clipped to the plot.
void AddRun(PlotterMemory& m, int x, int first, int last) {
  if (x < 0 || x >= m.width) return;
  const int low = std::max(std::min(first, last), 0);
  const int high = std::min(std::max(first, last), m.height - 1);
  if (low > high) return;
  m.newLineLow[x] = std::min(m.newLineLow[x], low);
  m.newLineHigh[x] = std::max(m.newLineHigh[x], high);
}

// The runs of the average polyline, one point per bin, from PrevAvgY at column -1. Every
// segment goes one column to the right, so VisitLinePixels' steps reduce to two runs: with
// n = |dy| > 1, steps below n/2 stay in the left column and the rest lie in the right one; a
// segment with |dy| <= 1 is its start pixel alone.
void TraceAverageLine(AnalyzerState& state, BinRange bins, PlotterMemory& m) {
  std::fill(m.newLineLow.begin(), m.newLineLow.end(), INT_MAX);
  std::fill(m.newLineHigh.begin(), m.newLineHigh.end(), -1);
  if (!state.LongTermAvg) return;
  const double yScale = state.YScale;
  const double* average = state.AvgSpectrum.data();
  float previous = state.PrevAvgY;
  int y0 = RowOf(previous);
  for (int b = bins.first; b <= bins.last; ++b) {
    const int x = b - state.FirstBin;
    const auto ya = static_cast<float>(yScale * average[b]);
    const int y1 = RowOf(ya);
    const int n = std::abs(y1 - y0), sign = y1 < y0 ? -1 : 1;
    if (n <= 1) {
      AddRun(m, x - 1, y0, y0);
    } else {
      const int left = (n + 1) / 2;  // steps 0 .. left - 1
      AddRun(m, x - 1, y0, y0 + sign * (left - 1));
      AddRun(m, x, y0 + sign * left, y1 - sign);
    }
    previous = ya;
    y0 = y1;
  }
  state.PrevAvgY = previous;
}

// Moves the line from its old runs to its new ones over the freshly painted bars: pixels that
// leave the line get the bars' content back, pixels that join it (or whose bars were just
// repainted, or whose colour changed) get the line colour. Runs work as row intervals, so a
// line that stays put costs a few comparisons per column.
void UpdateLine(FrameRaster& r, const PlotterMemory& m, bool incremental, uint32_t barPixel,
                uint32_t linePixel, ChangeBox& changed) {
  const bool keepsLine = incremental && linePixel == m.linePixel;
  for (int x = 0; x < r.width; ++x) {
    const int oldLow = m.lineLow[x], oldHigh = m.lineHigh[x];
    const int newLow = m.newLineLow[x], newHigh = m.newLineHigh[x];
    const int repaintedLow = m.blockLow[x / Block], repaintedHigh = m.blockHigh[x / Block];
    if (keepsLine && oldLow == newLow && oldHigh == newHigh &&
        (oldHigh < repaintedLow || oldLow >= repaintedHigh)) {
      continue;  // the line stays put over unchanged bars
    }
    const int top = m.newBarTop[x];
    auto erase = [&](int low, int high) {
      changed.Add(x, x, low, high);
      for (int y = low; y <= high; ++y) r.Put(x, y, y >= top ? barPixel : r.buffBack);
    };
    auto paint = [&](int low, int high) {
      low = std::max(low, newLow);
      high = std::min(high, newHigh);
      changed.Add(x, x, low, high);
      for (int y = low; y <= high; ++y) r.Put(x, y, linePixel);
    };
    if (newLow > newHigh) {
      erase(oldLow, oldHigh);
      continue;
    }
    erase(oldLow, std::min(oldHigh, newLow - 1));
    erase(std::max(oldLow, newHigh + 1), oldHigh);
    if (!keepsLine || oldLow > oldHigh) {
      paint(newLow, newHigh);
      continue;
    }
    paint(newLow, oldLow - 1);
    paint(oldHigh + 1, newHigh);
    paint(std::max(oldLow, repaintedLow), std::min(oldHigh, repaintedHigh - 1));
  }
}

void RememberSurfaces(PlotterMemory& m, const AnalyzerState& state, const PlotSurfaces& s) {
  m.scope = &s.Scope;
  m.scopeBuff = &s.ScopeBuff;
  m.grid = &s.Grid;
  m.scopeRevision = s.Scope.Revision();
  m.scopeBuffRevision = s.ScopeBuff.Revision();
  m.gridRevision = s.Grid.Revision();
  m.scopeBack = s.Scope.BackColor();
  m.scopeBuffBack = s.ScopeBuff.BackColor();
  m.firstBin = state.FirstBin;
  m.width = state.ScopeWidth;
  m.height = state.ScopeHeight;
}

// For surfaces of another size than the plot's (or a view left of bin 0): the frame drawn step by
// step with the surface operations, clipped by them.
ScopeChange PlotterDirect(AnalyzerState& state, const PlotSurfaces& s) {
  const BinRange bins = DrawnBins(state);
  s.ScopeBuff.Clear();
  for (int b = bins.first; b <= bins.last; ++b) {
    const int x = b - state.FirstBin;
    if (state.FreeRun) {
      s.ScopeBuff.SetForeColor(state.FreeColor);
      s.ScopeBuff.Line(x, RowOf(state.RealOut[b] * state.YScale), x, state.ScopeHeight);
    }
    if (state.LongTermAvg) {
      s.ScopeBuff.SetForeColor(state.AvgColor);
      const float ya = static_cast<float>(static_cast<double>(state.YScale) * state.AvgSpectrum[b]);
      s.ScopeBuff.Line(x - 1, RowOf(state.PrevAvgY), x, RowOf(ya));
      state.PrevAvgY = ya;
    }
  }
  ComposeScope(state, s);
  return {0, 0, s.Scope.Width(), s.Scope.Height()};
}

}  // namespace

ScopeChange Plotter(AnalyzerState& state, const PlotSurfaces& surfaces) {
  const int width = state.ScopeWidth, height = state.ScopeHeight;
  if (state.FirstBin < 0 || surfaces.Scope.Width() != width || surfaces.Scope.Height() != height ||
      surfaces.ScopeBuff.Width() != width || surfaces.ScopeBuff.Height() != height) {
    surfaces.Memory.reset();
    return PlotterDirect(state, surfaces);
  }
  if (!surfaces.Memory) surfaces.Memory = std::make_shared<PlotterMemory>();
  PlotterMemory& m = *surfaces.Memory;
  const bool incremental = MemoryHolds(m, state, surfaces);
  if (!incremental) {
    const auto columns = static_cast<size_t>(width);
    const auto blocks = static_cast<size_t>((width + Block - 1) / Block);
    m.width = width;
    m.height = height;
    m.barTop.assign(columns, height);
    m.newBarTop.assign(columns, height);
    m.lineLow.assign(columns, INT_MAX);
    m.lineHigh.assign(columns, -1);
    m.newLineLow.assign(columns, INT_MAX);
    m.newLineHigh.assign(columns, -1);
    m.blockLow.assign(blocks, 0);
    m.blockHigh.assign(blocks, height);
  }
  const BinRange bins = DrawnBins(state);
  const uint32_t barPixel = PixelFromBgr(state.FreeColor);
  const uint32_t linePixel = PixelFromBgr(state.AvgColor);
  FrameRaster r = RasterOf(state, surfaces);
  ComputeBarTops(state, bins, m.newBarTop);
  TraceAverageLine(state, bins, m);
  ChangeBox changed;
  PaintBars(r, m, incremental, barPixel, changed);
  UpdateLine(r, m, incremental, barPixel, linePixel, changed);
  m.barTop.swap(m.newBarTop);
  m.lineLow.swap(m.newLineLow);
  m.lineHigh.swap(m.newLineHigh);
  m.barPixel = barPixel;
  m.linePixel = linePixel;
  RememberSurfaces(m, state, surfaces);
  // A frame after other drawing repaints every pixel of Scope, whatever it held.
  return incremental ? changed.Rectangle() : ScopeChange{0, 0, width, height};
}

void ComposeScope(const AnalyzerState& state, const PlotSurfaces& surfaces) {
  surfaces.Scope.Clear();
  BitBlt(surfaces.Scope, 0, 0, state.ScopeWidth, state.ScopeHeight, surfaces.Grid, state.FirstBin,
         0, RasterOp::SrcCopy);
  BitBlt(surfaces.Scope, 0, 0, state.ScopeWidth, state.ScopeHeight, surfaces.ScopeBuff, 0, 0,
         RasterOp::SrcAnd);
}
