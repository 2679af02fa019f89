#pragma once
// The file analysis hosted by the main window: the gauge, the slice-rate label, the File
// button's caption, the selections and the stereo chooser, which is created on the first
// stereo file and then kept, hidden, as a child of the window.
#include "file_analysis_host.h"

class Base;
class FrmChannels;

class BaseFileHost : public FileAnalysisHost {
 public:
  explicit BaseFileHost(Base& base) : m_base(base) {}

  void DrawFrame() override;
  void ProcessPendingEvents() override;
  void Repaint() override;
  void SetProgressPercent(int percent) override;
  void SetGaugeVisible(bool visible) override;
  void SetSliceRateVisible(bool visible) override;
  void SetSliceRateText(const std::string& text) override;
  char DecimalPoint() const override;
  void SetFileCaption(const std::string& caption) override;
  void ShowAverageOnly() override;
  bool IsStartEnabled() const override;
  void SetStartEnabled(bool enabled) override;
  void SetSelectionsEnabled(bool enabled) override;
  std::string WindowTypeName() const override;
  int SelectedSampleRate() const override;
  void SelectSampleRate(int rate) override;
  // The open-file dialog; a chosen file starts the window's FileSources.
  std::string AskFileName() override;
  // Shows the chooser, then lets events run until it has answered.
  void AskStereoChannel() override;
  void ShowWarning(const std::string& text, const std::string& title) override;
  void FocusSlider() override;

 private:
  FrmChannels& ChannelChooser();

  Base& m_base;
};
