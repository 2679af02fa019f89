// The live sources of the main window: the device list, Start/Stop, and what Exit and closing
// the window release.
#include <QComboBox>
#include <QPushButton>
#include <QSignalBlocker>

#include "base.h"
#include "device_list.h"
#include "slider_widget.h"
#include "tdt.h"
#include "wave_capture.h"
#include "window_live_host.h"

void Base::InitDevices() {
  const DeviceList list = [this] {
    const QSignalBlocker blocker(DevicesBox);
    DevicesBox->clear();
    DeviceList built = BuildDeviceList(State, m_platform.waveInput, m_platform.labDriver);
    // Each entry carries its sound-card device number (-1 for the others), so that an unlisted
    // device does not shift the numbers of those after it.
    for (size_t i = 0; i < built.entries.size(); ++i) {
      DevicesBox->addItem(QString::fromStdString(built.entries[i]), built.deviceNumbers[i]);
    }
    DevicesBox->setCurrentIndex(-1);
    return built;
  }();
  if (!list.hasDevices) {
    DevicesBox->setEnabled(false);
    StartButton->setEnabled(false);
  }
  DevicesBox->setCurrentIndex(0);
  SelectDevice(State, DevicesBox->currentIndex(), DevicesBox->count());
}

void Base::OnDevicesBoxClick() {
  SelectDevice(State, DevicesBox->currentIndex(), DevicesBox->count());
  setFocus();
}

void Base::OnStartButtonClick() {
  if (!State.Running) {
    State.Running = true;
    ShowLiveLook(*this, true);
    LastSource = SpectrumSource{DevicesBox->currentText().toStdString(), {}, AmplitudeScale::Live};
    WindowLiveHost host(*this);
    if (State.UseTDT) {
      TDTCapture(State, m_platform.labDriver, host);
    } else {
      bool isNumber = false;
      const int device = DevicesBox->currentData().toInt(&isNumber);
      OpenWaveInput(State, m_platform.waveInput, host, isNumber ? device : -1);
    }
  } else {
    State.Running = false;
    ShowLiveLook(*this, false);
    CloseWaveInput(State, m_platform.waveInput);
  }
  Slider->setFocus();
}

void Base::CloseLiveSources() {
  if (State.TDTPresent) {
    TDTShutdown(m_platform.labDriver);
  } else {
    CloseWaveInput(State, m_platform.waveInput);
  }
}

void Base::CloseSoundCardInput() { CloseWaveInput(State, m_platform.waveInput); }
