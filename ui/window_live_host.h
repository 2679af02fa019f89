#pragma once
// The main window as the live capture loops see it, and the two looks of the Start frame.
#include "live_capture_host.h"

class Base;
struct BaseUi;

// Running: "Stop", the red indicator, and the device list, File button and the three analysis
// lists disabled. Stopped: "Start", the dark red indicator, those controls enabled.
void ShowLiveLook(const BaseUi& ui, bool running);

class WindowLiveHost : public LiveCaptureHost {
 public:
  explicit WindowLiveHost(Base& window);

  void DrawFrame() override;
  void PumpEvents() override;
  void WaitForEvents(std::chrono::nanoseconds until) override;
  void Wake() override;
  void HideSliceRate() override;
  void ShowSliceRate(const std::string& caption) override;
  char DecimalPoint() override;
  void ShowMessage(const std::string& text, const std::string& title) override;
  void ShowStoppedLook() override { ShowLiveLook(m_ui, false); }
  std::chrono::nanoseconds Now() override;

 private:
  Base& m_window;
  const BaseUi& m_ui;
};
