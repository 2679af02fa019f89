#include "qt_event_pump.h"

#include <QCoreApplication>

void QtEventPump::ProcessPendingEvents() { QCoreApplication::processEvents(); }
