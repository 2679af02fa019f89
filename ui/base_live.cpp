#include "base.h"

void Base::InitDevices() {}

void Base::OnDevicesBoxClick() {}

void Base::OnStartButtonClick() {}

void Base::CloseLiveSources() {}

void Base::CloseSoundCardInput() {}
