#pragma once
// The frequency axis, the dB axis and the grid lines around the plot. Both routines draw with
// the surfaces' current pens (Grid's carries the grid colour and line style) and write their
// labels in the label font below.
#include "analyzer_state.h"
#include "plot_surfaces.h"

// Label font used on AxisLabel/XAxisBuff: a small sans-serif (DejaVu Sans, package
// fonts-dejavu-core) of about 8 points.
inline constexpr const char* LabelFontName = "DejaVu Sans";
inline constexpr double LabelFontPoints = 8;

// Clears Grid and XAxisBuff, draws the frequency strip (ticks and kHz labels for every bin) and
// the vertical grid lines, sets TickStep (1, 0.5 or 0.25 kHz) and copies the visible window of
// the strip (from column FirstBin) onto AxisLabel under the plot.
void XLabelwrite(AnalyzerState& state, const PlotSurfaces& surfaces);

// verticalScaleValue: the Y-scale slider's value, 2..10. Draws the dB axis with ticks and
// labels on AxisLabel and adds the horizontal grid lines to Grid, clearing neither, so a
// second call draws the same pixels again.
void YLabelwrite(const AnalyzerState& state, const PlotSurfaces& surfaces, int verticalScaleValue);

// kHz between frequency ticks for an FFT size: 0.5 for 8192, 0.25 for 16384, else 1.
float TickStepFor(int windowSize);
