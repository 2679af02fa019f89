#include "qt_event_pump.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>

void QtEventPump::ProcessPendingEvents() { QCoreApplication::processEvents(); }

void QtEventPump::WaitForEvents(std::chrono::nanoseconds timeout) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(timeout);
  if (left.count() <= 0) {
    QCoreApplication::processEvents();
    return;
  }
  // Its expiry is an event, so the dispatcher wakes at the deadline at the latest.
  QTimer alarm;
  alarm.setSingleShot(true);
  alarm.setTimerType(Qt::PreciseTimer);
  alarm.start(left);
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void QtEventPump::WakeUp() {
  // The main thread's dispatcher, read without touching any object of that thread.
  if (QAbstractEventDispatcher* dispatcher = QCoreApplication::eventDispatcher()) {
    dispatcher->wakeUp();
  }
}
