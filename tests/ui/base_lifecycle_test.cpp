/*
 * Tests how the main window ends and how its keys act on a capture. Fake devices record the calls
 * made to them, and the end of the program is a counter, endings, so closing can be observed
 * without leaving the test. Closing with an open device is refused at first: the window closes the
 * device and, if a capture loop is active, asks again later from a timer, which is why some tests
 * have to pump events.
 */
#include <QComboBox>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPushButton>

#include "base_test_platform.h"

namespace base_test {
namespace {

class BaseLifecycle : public BaseTest {
 protected:
  // Lets events run for up to limitMs, until the program has ended.
  qint64 PumpUntilEnded(int limitMs) {
    // Returns the time spent, so a caller can also check that the end did not come too early.
    QElapsedTimer clock;
    clock.start();
    while (endings == 0 && clock.elapsed() < limitMs) QCoreApplication::processEvents();
    return clock.elapsed();
  }
  // Sends press and release directly to the button, both at its centre, since a release outside
  // would not count as a click. sendEvent returns after the handlers have run, so the result can
  // be checked at once.
  void Click(QPushButton* button) {
    const QPointF centre = QRectF(button->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, button->mapToGlobal(centre), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, button->mapToGlobal(centre),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    QApplication::sendEvent(button, &release);
  }
};

TEST_F(BaseLifecycle, ReleasingAButtonGivesTheFocusBackToTheWindow) {
  Click(base->Ui().CmdExit);
  EXPECT_EQ(endings, 1) << "Exit ends the program";
  EXPECT_EQ(base->focusWidget(), base.get());
}

TEST_F(BaseLifecycle, ClosingWithNoOpenDeviceEndsTheProgram) {
  EXPECT_TRUE(base->close());
  EXPECT_EQ(endings, 1);
}

TEST_F(BaseLifecycle, ClosingDuringACaptureClosesTheDeviceAndRetriesAfterTenMilliseconds) {
  // The handle and the loop flag are set by hand to look like a running capture. The retry
  // succeeds because the first request has already set the handle to 0.
  base->State().WaveInHandle = 7;
  base->State().WaveLoopActive = true;
  EXPECT_FALSE(base->close()) << "the first request is refused";
  EXPECT_EQ(endings, 0);
  EXPECT_EQ(base->State().WaveInHandle, 0);
  EXPECT_EQ(host.waveInput.CountOf("Close(7)"), 1);
  const qint64 elapsedMs = PumpUntilEnded(1000);
  EXPECT_EQ(endings, 1);
  EXPECT_GE(elapsedMs, 10);
}

TEST_F(BaseLifecycle, ClosingWithAnOpenDeviceButNoLoopOnlyClosesTheDevice) {
  base->State().WaveInHandle = 7;
  EXPECT_FALSE(base->close());
  EXPECT_EQ(base->State().WaveInHandle, 0);
  // Well beyond the ten milliseconds of a retry, so an end that was wrongly scheduled would show
  // up here.
  PumpUntilEnded(50);
  EXPECT_EQ(endings, 0);
  EXPECT_TRUE(base->isVisible());
}

// The keys of Start and File do what their buttons do, and nothing while the button is disabled.
TEST_F(BaseLifecycle, SpaceStartsAndStopsOnlyWhileStartIsEnabled) {
  base->Ui().StartButton->setEnabled(false);  // as during a file batch
  PressKey(base.get(), Qt::Key_Space, " ");
  EXPECT_FALSE(base->State().Running);
  // Device 0 at the default rate; the count distinguishes a refused key from an attempted start.
  EXPECT_EQ(host.waveInput.CountOf("Open(0, 22050)"), 0);
  base->Ui().StartButton->setEnabled(true);
  PressKey(base.get(), Qt::Key_Space, " ");
  EXPECT_TRUE(base->State().Running);
  EXPECT_EQ(host.waveInput.CountOf("Open(0, 22050)"), 1)
      << "the capture was tried (the test device never opens)";
  // A running capture disables File, and the W key follows the button's state.
  EXPECT_FALSE(base->Ui().CmdFile->isEnabled());
  PressKey(base.get(), Qt::Key_W, "w");
  EXPECT_EQ(host.fileDialog.asked, 0) << "no file question during a live capture";
  PressKey(base.get(), Qt::Key_Space, " ");
  EXPECT_FALSE(base->State().Running);
  PressKey(base.get(), Qt::Key_W, "w");
  EXPECT_EQ(host.fileDialog.asked, 1);
}

TEST_F(BaseLifecycle, NoInputDeviceLeavesSpaceWithoutEffect) {
  ASSERT_EQ(base->Ui().DevicesBox->currentText(), QStringLiteral("Test input"));
  // The fixture's window goes first, so that a single window uses the shared fakes.
  base.reset();
  ScriptedWaveInput none;
  Platform bare{none,           *host.labDriver, host.messages, host.fileDialog,
                host.clipboard, host.events,     host.random,   host.clock};
  Base window(bare);
  window.SetEndProgram([this] { ++endings; });
  ASSERT_EQ(window.Ui().DevicesBox->currentText(), QStringLiteral("No audio input devices"));
  PressKey(&window, Qt::Key_Space, " ");
  EXPECT_FALSE(window.State().Running);
  // Not even an attempt to open a device may be made when the list holds only the placeholder.
  EXPECT_TRUE(none.calls.empty());
}

}  // namespace
}  // namespace base_test
