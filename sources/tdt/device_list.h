#pragma once
// The input-device list: the sound cards that record 44.1 kHz mono 16-bit, in device order,
// then the two lab A/D channels when that hardware answered at start-up. List positions and
// sound-card device numbers are held apart, so an unlisted device shifts nothing.
#include <string>
#include <vector>

#include "analyzer_state.h"
#include "s232.h"
#include "wave_input.h"

inline constexpr const char* NoDevicesText = "No audio input devices";

struct DeviceList {
  std::vector<std::string> entries;  // texts in list order
  std::vector<int> deviceNumbers;    // per entry: its sound-card device number, -1 for others
  // false when the list holds only NoDevicesText: the list and Start stay disabled.
  bool hasDevices = false;
};

// Lists the sound cards, starts the lab driver (TDTPresent), and when it answered appends
// "TDT v<version>: A-D (Channel 1)" and "... (Channel 2)" and sets TDTFirstIndex.
DeviceList BuildDeviceList(AnalyzerState& state, WaveInput& input, S232& driver);

// UseTDT and TDTChannel from the selected position of a list of entryCount entries. Outside
// the lab entries (a position of -1 for no selection included) UseTDT is false and TDTChannel
// keeps its value.
void SelectDevice(AnalyzerState& state, int position, int entryCount);

// The sound-card device number of a list position, or -1 when it holds none.
int DeviceNumberAt(const DeviceList& list, int position);
