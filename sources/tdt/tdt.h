#pragma once
// The lab A/D source: driver start-up and shutdown, and the capture loop that takes one slice at
// a time from the first A/D module on the bus (DD1, else AD1, else AD2).
#include <cstdint>

#include "analyzer_state.h"
#include "live_capture_host.h"
#include "s232.h"

inline constexpr const char* TDTStalledText = "TDT A-D converter stopped delivering samples!";

// Starts the driver and claims the bus and the array processor; true when the AND of the three
// statuses is nonzero. A throwing entry ends the start-up (false). On false, whatever did
// succeed is released again, so nothing stays locked.
bool TDTInit(S232& driver);
// The driver version shown in the device list.
int32_t TDTVersion(S232& driver);
// Releases what the slices held, unlocks and closes the driver.
void TDTShutdown(S232& driver);

// 1e6 / sampleRate rounded to two decimals: 45.35 at 22050 Hz, 22.68 at 44100 Hz.
float TDTSamplePeriodFor(int sampleRate);

// One slice per pass while Running: allot, find the module, program and start it, wait for its
// status, move the points into Samples, analyse with LongTermAvg, draw, let events run. A slice
// with no module on the bus analyses what the empty buffer holds. Events run while it waits for
// the status as well as after each slice; a Stop during the wait releases the unfinished slice
// without analysing it and ends the run. A status still running after SliceWaitLimit releases
// the slice, clears Running, shows the stopped look and TDTStalledText.
void TDTCapture(AnalyzerState& state, S232& driver, LiveCaptureHost& host);
