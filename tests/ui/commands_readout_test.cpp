/*
 * Sends synthetic mouse events to the plot of a main window on fakes and checks the readout labels
 * and the inverted marker column. sendEvent delivers at once, so labels and pixels can be read on
 * the next line.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>

#include "fake_platform.h"
#include "surface_view.h"

namespace {

using ui_fakes::TestWindow;

class WindowReadout : public ::testing::Test {
 protected:
  void Move(int x, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton) {
    QMouseEvent event(QEvent::MouseMove, QPointF(x, 100), QPointF(x, 100), Qt::NoButton, buttons,
                      modifiers);
    QApplication::sendEvent(base.Ui().ScopeView, &event);
  }
  void Press(int x, Qt::MouseButton button) {
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(x, 100), QPointF(x, 100), button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(base.Ui().ScopeView, &event);
  }
  QStringList Labels() const {
    return {base.Ui().xPos->text(), base.Ui().AyPos->text(), base.Ui().yPos->text()};
  }
  bool ColumnInverted(int x) const {
    // Row 210 is below the marker text and off the grid; white there becomes black.
    return base.Picture().Scope.Pixel(x, 210) == 0x000000;
  }

  TestWindow window;
  Base& base = *window.base;
};

TEST_F(WindowReadout, FollowsThePointerOnlyWithAModifier) {
  // Without tracking, Qt reports moves only while a button is held. The synthetic events below
  // bypass that filter, so the property needs its own check.
  EXPECT_TRUE(base.Ui().ScopeView->hasMouseTracking());
  Move(100, Qt::NoModifier);
  EXPECT_EQ(Labels(), QStringList({"", "", ""}));
  for (Qt::KeyboardModifier modifier : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier}) {
    // Cleared so that each modifier has to write the text again; otherwise the result of the
    // previous pass would satisfy the check.
    base.Ui().xPos->clear();
    Move(100, modifier);
    EXPECT_EQ(Labels(), QStringList({"2153", "-100", "-100"})) << modifier;
  }
}

TEST_F(WindowReadout, MovesOffThePlotWithAButtonHeldAreIgnored) {
  Move(100, Qt::ShiftModifier);
  // One position left of the plot and one right of it. A held button grabs the mouse, so Qt can
  // deliver such moves; the earlier texts must survive them.
  for (int x : {-3, 600}) {
    Move(x, Qt::ShiftModifier, Qt::LeftButton);
    EXPECT_EQ(Labels(), QStringList({"2153", "-100", "-100"})) << x;
  }
}

TEST_F(WindowReadout, MarkerIsErasedByTheNextPress) {
  Press(100, Qt::LeftButton);
  EXPECT_TRUE(ColumnInverted(100));
  Press(300, Qt::LeftButton);
  EXPECT_FALSE(ColumnInverted(100));
  EXPECT_TRUE(ColumnInverted(300));
  Press(300, Qt::RightButton);
  EXPECT_FALSE(ColumnInverted(300));
}

}  // namespace
