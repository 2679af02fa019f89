#pragma once
// What the file analysis needs from the window that hosts it: its controls and the event loop.
// The window implements it over its widgets; a console program can implement it over a
// terminal, since nothing here names a widget.
#include <string>

class FileAnalysisHost {
 public:
  virtual ~FileAnalysisHost() = default;

  // One frame of the plot from the analyzer state, with the slice count while the average is on.
  virtual void DrawFrame() = 0;
  // Whether every slice gets its frame. A screen takes one frame per refresh period at most;
  // a picture that must not depend on the machine's speed takes them all, since a frame's
  // average line starts where the previous frame's ended.
  virtual bool DrawsEverySlice() const { return false; }
  // Lets pending user events run (Cancel, sliders, the stereo chooser's buttons) and returns.
  virtual void ProcessPendingEvents() = 0;
  // The whole window, at once (before the slices of a file).
  virtual void Repaint() = 0;

  // The progress gauge, in percent 0..100, and whether it is shown.
  virtual void SetProgressPercent(int percent) = 0;
  virtual void SetGaugeVisible(bool visible) = 0;
  // The slice-rate label that shares the gauge's place.
  virtual void SetSliceRateVisible(bool visible) = 0;
  virtual void SetSliceRateText(const std::string& text) = 0;
  // The locale's decimal point for the slice rate.
  virtual char DecimalPoint() const = 0;

  // Caption of the File command: "File..." when idle, "Cancel" while a batch runs.
  virtual void SetFileCaption(const std::string& caption) = 0;
  // Average trace on and free-run trace off, through the check boxes' own handlers.
  virtual void ShowAverageOnly() = 0;
  virtual bool IsStartEnabled() const = 0;
  virtual void SetStartEnabled(bool enabled) = 0;
  // The window-type, FFT-size and sample-rate selections, which would reallocate the buffers.
  virtual void SetSelectionsEnabled(bool enabled) = 0;
  // The text of the selected window type, for windows of other lengths than WindowSize.
  virtual std::string WindowTypeName() const = 0;
  // The number the sample-rate selection reads, and selecting the entry of another rate, which
  // runs the selection's own handler (SampleRate and the rebuild of buffers and plot).
  virtual int SelectedSampleRate() const = 0;
  virtual void SelectSampleRate(int rate) = 0;

  // The open-file question; the empty string when the user cancels.
  virtual std::string AskFileName() = 0;
  // Asks which channel of a stereo file to analyse and returns once the answer stands in the
  // analyzer state's Channel: 1 left, 2 right, 0 cancelled.
  virtual void AskStereoChannel() = 0;
  // Whether a file that holds no samples is refused (with a warning) instead of analysed into
  // an unchanged average; the window analyses it.
  virtual bool RefusesFilesWithoutSamples() const { return false; }
  // A warning box (exclamation icon, OK) that returns when the user has closed it.
  virtual void ShowWarning(const std::string& text, const std::string& title) = 0;
  // A file that could not be read to its end, after its slices before the fault went into the
  // average: the same warning box unless the host tells it apart.
  virtual void ShowReadFault(const std::string& text, const std::string& title) {
    ShowWarning(text, title);
  }
  // Keyboard focus to the vertical-scale slider.
  virtual void FocusSlider() = 0;
};
