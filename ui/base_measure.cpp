// The main window's Measure side: the scale, weighting and calibration the levels are shown on,
// the power-average line, the calibration on a calibrator's tone and the tone readout.
#include <algorithm>
#include <cmath>
#include <ctime>

#include "analyze_slice.h"
#include "band_traces.h"
#include "base.h"
#include "slider_widget.h"
#include "surface_view.h"
#include "view_range.h"

namespace {

constexpr int HarmonicTickRows = 6;
constexpr uint32_t HarmonicTickColour = 0x000000;

std::string SourceName(const SpectrumSource& source) {
  if (!source.device.empty()) return "device " + source.device;
  std::string files;
  for (const std::string& file : source.files) files += (files.empty() ? "file " : ", ") + file;
  return files;
}

// The power average's mean powers per bin, or the slice's, on the chosen scale.
std::vector<double> CorrectedMeanPowers(const PowerAverage& average,
                                        const LevelCorrection& correction) {
  std::vector<double> powers = MeanPowers(average);
  CorrectPowers(correction, powers);
  return powers;
}

std::vector<double> CorrectedSlicePowers(std::span<const float> levelsDb,
                                         const LevelCorrection& correction) {
  std::vector<double> powers = PowerFromLevelsDb(levelsDb.first(correction.addDb.size()));
  CorrectPowers(correction, powers);
  return powers;
}

}  // namespace

std::string Base::SetLevelSettings(const LevelSettings& levels) {
  const std::string refusal = LevelSettingsRefusal(levels, m_state.SampleRate);
  if (!refusal.empty()) return refusal;
  m_levelView.levels = levels;
  ++m_levelsRevision;
  ApplyDecibelAxis();
  Plotter();
  emit MeasureChanged();
  return {};
}

void Base::SetPowerAverageLine(bool on) {
  m_levelView.powerAverageLine = on;
  Plotter();
  emit MeasureChanged();
}

void Base::ShowToneReadout(bool shown) {
  m_toneShown = shown;
  m_tone = {};
  Plotter();
  emit MeasureChanged();
}

void Base::SetToneFromNewestSlice(bool newest) {
  m_toneFromNewest = newest;
  Plotter();
}

void Base::SwitchOnPowerAverage() {
  if (!m_state.Power.IsOn()) m_state.Power.SwitchOn(m_state.WindowSize / 2);
}

const LevelCorrection& Base::Correction() const {
  return m_correctionCache.For(m_levelView.levels, m_levelsRevision,
                               LevelBasisOf(m_state, m_lastSource.scale));
}

DecibelAxisLabels Base::DecibelAxisNow() const {
  return {PlotTopDb(m_levelView.levels), LevelUnit(m_levelView.levels)};
}

void Base::ApplyDecibelAxis() {
  const DecibelAxisLabels labels = DecibelAxisNow();
  if (labels.topDb == m_picture.Plot.Levels.topDb && labels.unit == m_picture.Plot.Levels.unit)
    return;
  m_picture.Plot.Levels = labels;
  UpdateVerticalScale(m_state, m_picture.Plot, ui.Slider->BarCurrentValue());
  ui.AxisLabelView->update();
}

// A batch that switches the rate leaves a calibration of another rate behind: the levels fall
// back to dBFS, which holds at every rate, rather than show dB SPL that no longer hold.
bool Base::KeepLevelSettingsValid() {
  if (LevelSettingsRefusal(m_levelView.levels, m_state.SampleRate).empty()) return false;
  m_levelView.levels.scale = LevelScale::Dbfs;
  ++m_levelsRevision;
  emit MeasureChanged();
  return true;
}

void Base::PrepareLevelsForRebuild() {
  KeepLevelSettingsValid();
  m_picture.Plot.Levels = DecibelAxisNow();
}

ShownColumns Base::ShownNow(double minusDb) const {
  return ShownColumnsOf(m_state, m_levelView, Correction(), minusDb);
}

std::optional<ShownColumns> Base::ReadoutColumns() const {
  if (ShowsLevelsAsComputed(m_levelView)) return std::nullopt;
  return ShownNow(0);
}

// The capture's average_db stays the long-term average of levels (on the chosen scale) whatever
// the line shows, so that the column keeps its meaning.
std::string Base::MeasuredCaptureCsv() {
  std::string csv = CaptureCsv(m_state, CaptureSource(), std::time(nullptr), FrequencyView::Linear,
                               MeasureHeader());
  const int fraction = BandFractionOf(m_picture.View());
  if (fraction == 0) return csv;
  // The band table of the levels the bands show.
  LevelView view = m_levelView;
  view.powerAverageLine = false;
  std::optional<ShownColumns> columns;
  if (!ShowsLevelsAsComputed(view)) columns = ShownColumnsOf(m_state, view, Correction(), 0);
  const ShownLevelsSwap shown(m_state, std::move(columns));
  return csv + BandCsvSection(BandTracesOf(m_state, fraction));
}

ScopeChange Base::DrawMeasuredFrame() {
  if (ShowsLevelsAsComputed(m_levelView) && !m_toneShown) return m_picture.DrawFrame(m_state);
  if (KeepLevelSettingsValid()) ApplyDecibelAxis();
  ScopeChange changed;
  if (ShowsLevelsAsComputed(m_levelView)) {
    changed = m_picture.DrawFrame(m_state);
  } else {
    ShownColumns columns = ShownNow(PlotTopDb(m_levelView.levels));
    columns.prevAvgY = m_shownPrevAvgY;
    const ShownLevelsSwap shown(m_state, std::move(columns));
    changed = m_picture.DrawFrame(m_state);
    m_shownPrevAvgY = shown.PrevAvgY();
  }
  if (!m_toneShown) return changed;
  UpdateToneReadout();
  DrawHarmonicTicks();
  return {0, 0, m_state.ScopeWidth, m_state.ScopeHeight};
}

void Base::UpdateToneReadout() {
  const LevelCorrection& correction = Correction();
  const bool newest = m_toneFromNewest && m_state.Running;
  if (!newest && m_state.Power.Slices() == 0) {
    m_tone = {std::nullopt, "No slice has been averaged yet."};
  } else {
    const std::vector<double> powers = newest ? CorrectedSlicePowers(m_state.RealOut, correction)
                                              : CorrectedMeanPowers(m_state.Power, correction);
    const WindowProperties& window = m_windowCache.For(m_state.Window, m_state.WindowSize);
    m_tone =
        ReadTone({powers, double(m_state.SampleRate) / m_state.WindowSize, correction.powerGain},
                 window, ToneReadoutOptions{});
  }
  emit MeasureChanged();
}

void Base::DrawHarmonicTicks() {
  if (!m_tone.readout) return;
  std::vector<int> bins{m_tone.readout->fundamental.peakBin};
  for (const HarmonicLevel& harmonic : m_tone.readout->harmonics) bins.push_back(harmonic.peakBin);
  Surface& scope = m_picture.Scope;
  scope.SetDrawMode(DrawMode::Normal);
  scope.SetForeColor(HarmonicTickColour);
  for (const int bin : bins) {
    const int x = bin - m_state.FirstBin;
    if (x >= 0 && x < m_state.ScopeWidth) scope.Line(x, 0, x, HarmonicTickRows);
  }
}

CalibrationResult Base::CalibrateOnAverage(double calibratorSpl, double calibratorHz) const {
  if (m_state.Power.Slices() == 0)
    return {std::nullopt,
            "No slice has been averaged yet: analyse a recording of the calibrator first."};
  LevelSettings dbfs;
  dbfs.scale = LevelScale::Dbfs;
  const LevelCorrection correction =
      LevelCorrectionFor(dbfs, LevelBasisOf(m_state, m_lastSource.scale));
  const std::vector<double> powers = CorrectedMeanPowers(m_state.Power, correction);
  const WindowProperties& window = m_windowCache.For(m_state.Window, m_state.WindowSize);
  const ToneSearchResult found =
      FindToneNear({powers, double(m_state.SampleRate) / m_state.WindowSize}, window, calibratorHz);
  if (!found.tone) return {std::nullopt, found.noTone};
  return {CalibrationFromTone(calibratorSpl, calibratorHz, found.tone->levelDb, m_state.SampleRate,
                              SourceName(CaptureSource()), CsvTimestamp(std::time(nullptr))),
          {}};
}

MeasureHeaderLines Base::MeasureHeader() const {
  MeasureHeaderLines lines;
  lines.levels = m_levelView.levels;
  if (m_toneShown && m_tone.readout) lines.tone = ToneHeaderLines(*m_tone.readout);
  if (m_toneShown && !m_tone.readout) lines.tone = {{"tone", "none: " + m_tone.noReadout}};
  return lines;
}
