#pragma once
// The sound-card source: open the chosen device, record one slice at a time into Samples,
// analyse and draw it, let events run, until the device is closed (WaveInHandle 0).
#include "analyzer_state.h"
#include "live_capture_host.h"
#include "wave_input.h"

inline constexpr const char* WaveOpenFailedText = "Wave input device didn't open!";
inline constexpr const char* WaveStalledText = "Wave input device stopped delivering samples!";

// Fills WaveFormat (16-bit mono PCM at SampleRate), opens device into WaveInHandle and runs
// WaveCaptureLoop; returns when the capture has ended. When the device does not open it shows
// WaveOpenFailedText and returns at once, leaving the window's running look for Stop to undo.
void OpenWaveInput(AnalyzerState& state, WaveInput& input, LiveCaptureHost& host, int device);

// Runs while WaveInHandle is nonzero. Samples is zeroed once; the rate timer runs when
// LongTermAvg is on at the start, and the rate is shown when it is still on at the end.
// Events run while it waits for a buffer as well as after each slice; a Stop during the wait
// ends the run at once, and the unfinished slice is neither analysed nor drawn.
// A buffer not done within SliceWaitLimit resets and closes the device, clears Running, shows
// the stopped look and WaveStalledText.
void WaveCaptureLoop(AnalyzerState& state, WaveInput& input, LiveCaptureHost& host);

// Resets and closes the device and clears WaveInHandle (harmless when none is open). Does
// nothing while UseTDT is set: the lab source stops by Running.
void CloseWaveInput(AnalyzerState& state, WaveInput& input);
