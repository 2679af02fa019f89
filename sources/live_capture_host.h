#pragma once
// What the live capture loops (sound card and lab A/D) need of the window, so that they run and
// are tested without one.
#include <chrono>
#include <string>

class LiveCaptureHost {
 public:
  virtual ~LiveCaptureHost() = default;
  // Plotter: the frame for the slice just analysed, with the slice count while averaging.
  virtual void DrawFrame() = 0;
  // Lets pending user-interface events run; Stop, Exit and closing the window act here.
  virtual void PumpEvents() = 0;
  // Sleeps in the event system until an event arrives, Wake is called or Now() reaches
  // `until`, and runs the events that arrived as PumpEvents does, so that Stop, Exit, closing
  // the window and every other command act while a loop waits for its samples. May return
  // early for any event.
  virtual void WaitForEvents(std::chrono::nanoseconds until) = 0;
  // Ends the current or the next WaitForEvents. Safe from any thread; never blocks.
  virtual void Wake() = 0;
  virtual void HideSliceRate() = 0;
  // Shows caption (e.g. "43.1 slices/s") in the slice-rate label and makes it visible.
  virtual void ShowSliceRate(const std::string& caption) = 0;
  // The user's locale decimal point for the slice rate.
  virtual char DecimalPoint() = 0;
  // A modal box with an exclamation icon and an OK button.
  virtual void ShowMessage(const std::string& text, const std::string& title) = 0;
  // The idle look after a failed run: "Start", the dark indicator, the controls enabled.
  // Running is cleared by the loop itself.
  virtual void ShowStoppedLook() = 0;
  // A monotonic clock for the bounded waits.
  virtual std::chrono::nanoseconds Now() = 0;
};

// The longest a loop waits for one slice of windowSize samples at sampleRate Hz: one second
// plus twice the slice's duration. A device that takes longer is taken to have stopped.
std::chrono::nanoseconds SliceWaitLimit(int windowSize, int sampleRate);

inline constexpr const char* InputErrorTitle = "Kestrava Input Error";
