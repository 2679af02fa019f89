#include "axes.h"

#include <cmath>

namespace {

int Nearest(double value) { return static_cast<int>(std::nearbyint(value)); }

void UseLabelFont(Surface& surface) {
  surface.SetFontName(QString::fromLatin1(LabelFontName));
  surface.SetFontSize(LabelFontPoints);
  surface.SetItalic(false);
}

void Label(Surface& surface, int x, int y, const QString& text) {
  surface.SetTextPosition(x, y);
  surface.PrintText(text);
}

// The bin of a frequency in kHz, floored.
int BinOfKilohertz(double kilohertz, int windowSize, int sampleRate) {
  return static_cast<int>(std::floor(kilohertz * 1000.0 * windowSize / sampleRate));
}

// One frequency tick on the strip and its vertical grid line.
void FrequencyTick(const AnalyzerState& state, const PlotSurfaces& surfaces, int x) {
  surfaces.XAxisBuff.Line(x, 0, x, 4);
  surfaces.Grid.Line(x, 0, x, state.ScopeHeight);
}

}  // namespace

float TickStepFor(int windowSize) {
  if (windowSize == 8192) return 0.5f;
  if (windowSize == 16384) return 0.25f;
  return 1.0f;
}

void XLabelwrite(AnalyzerState& state, const PlotSurfaces& surfaces) {
  Surface& strip = surfaces.XAxisBuff;
  surfaces.Grid.Clear();
  strip.Clear();
  UseLabelFont(strip);
  strip.Line(0, 0, strip.Width(), 0);
  strip.Line(0, 0, 0, 4);
  Label(strip, 0, 5, QStringLiteral("0kH"));

  const int n = state.WindowSize, rate = state.SampleRate;
  const auto topK = static_cast<int16_t>(std::floor(rate / 2000.0));
  state.TickStep = TickStepFor(n);
  for (float f = state.TickStep; f <= topK - state.TickStep; f += state.TickStep) {
    const int x = BinOfKilohertz(f, n, rate);
    FrequencyTick(state, surfaces, x);
    Label(strip, x - 5, 5, QString::number(static_cast<double>(f)) + QLatin1Char('k'));
  }
  const int lastX = BinOfKilohertz(topK, n, rate);
  FrequencyTick(state, surfaces, lastX);
  Label(strip, lastX - 12, 5, QString::number(topK) + QLatin1Char('k'));

  BitBlt(surfaces.AxisLabel, state.PlotLeft, surfaces.PlotTop + state.ScopeHeight, state.ScopeWidth,
         strip.Height(), strip, state.FirstBin, 0, RasterOp::SrcCopy);
}

void YLabelwrite(const AnalyzerState& state, const PlotSurfaces& surfaces, int verticalScaleValue) {
  Surface& axes = surfaces.AxisLabel;
  Surface& grid = surfaces.Grid;
  UseLabelFont(axes);
  const auto axisX = static_cast<int16_t>(axes.Width() - surfaces.Scope.Width() - 1);
  const int height = state.ScopeHeight;
  axes.Line(axisX, 2, axisX, height + 2);

  const int top = surfaces.PlotTop;
  grid.Line(0, top, grid.Width(), top);
  axes.Line(axisX - 2, top + 2, axisX, top + 2);
  Label(axes, 1, top - 3, QStringLiteral("0dB"));

  const double half = verticalScaleValue / 2.0;
  for (int f = 1; f <= half; ++f) {
    const int major = Nearest(f / half * height);
    const int minor = Nearest((f - 0.5) / half * height);
    axes.Line(axisX - 2, major + 2, axisX, major + 2);
    grid.Line(0, minor, grid.Width(), minor);
    grid.Line(0, major, grid.Width(), major);
    Label(axes, f == 5 ? 0 : 3, major - 5, QString::number(-20 * f));
  }
}
