#include "device_list.h"

#include "tdt.h"

DeviceList BuildDeviceList(AnalyzerState& state, WaveInput& input, S232& driver) {
  DeviceList list;
  const int count = input.DeviceCount();
  for (int device = 0; device < count; ++device) {
    if (!input.SupportsMono16At44100(device)) continue;
    list.entries.push_back(input.DeviceName(device));
    list.deviceNumbers.push_back(device);
  }
  state.TDTPresent = TDTInit(driver);
  if (state.TDTPresent) {
    const std::string prefix = "TDT v" + std::to_string(TDTVersion(driver)) + ": A-D (Channel ";
    for (const char* channel : {"1)", "2)"}) {
      list.entries.push_back(prefix + channel);
      list.deviceNumbers.push_back(-1);
    }
    state.TDTFirstIndex = static_cast<int32_t>(list.entries.size()) - 2;
  }
  list.hasDevices = !list.entries.empty();
  if (!list.hasDevices) {
    list.entries.push_back(NoDevicesText);
    list.deviceNumbers.push_back(-1);
  }
  return list;
}

void SelectDevice(AnalyzerState& state, int position, int entryCount) {
  if (state.TDTPresent && position >= 0 && position >= state.TDTFirstIndex) {
    state.UseTDT = true;
    state.TDTChannel = position - entryCount + 3;
  } else {
    state.UseTDT = false;
  }
}

int DeviceNumberAt(const DeviceList& list, int position) {
  if (position < 0 || position >= static_cast<int>(list.deviceNumbers.size())) return -1;
  return list.deviceNumbers[static_cast<size_t>(position)];
}
