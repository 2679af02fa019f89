/*
 * Checks that the About command takes the window off the top while its box is open and puts the
 * earlier setting back afterwards, whether the box is closed by Esc or by its frame.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "fake_platform.h"

namespace {

using ui_fakes::TestWindow;

bool OnTop(const QWidget& window) {
  return window.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

// Runs the About command; while the box is open, looks at the window and closes the box.
struct AboutRun {
  // The defaults are the failing answers, so a look that never happened can't pass.
  bool ontopWhileOpen = true;
  bool hintWhileOpen = true;
  bool boxShown = false;
};

AboutRun RunAbout(Base& base, const std::function<void(QWidget&)>& close) {
  AboutRun run;
  // OnCmdAboutClick returns only once the box is closed, so the look is queued beforehand and runs
  // in the box's own event loop. That also keeps run alive for the reference captured here.
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    run.boxShown = box != nullptr;
    run.ontopWhileOpen = base.State().ontop;
    run.hintWhileOpen = OnTop(base);
    if (box) close(*box);
  });
  base.OnCmdAboutClick();
  return run;
}

void PressEsc(QWidget& box) {
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&box, &esc);
}

void CloseFrame(QWidget& box) { box.close(); }

TEST(WindowAbout, StayOnTopIsOffWhileOpenAndRestoredAfter) {
  struct Case {
    const char* how;
    void (*close)(QWidget&);
    bool ontop;
  };
  const Case cases[] = {
      {"Esc", PressEsc, true},
      {"close box", CloseFrame, true},
      {"Esc, not on top", PressEsc, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    TestWindow window;
    Base& base = *window.base;
    base.State().ontop = c.ontop;
    base.ChkOnTop();
    // Changing a window's flags makes Qt hide it and may move it, hence the later checks of
    // visibility and place.
    const QPoint place = base.pos();
    const AboutRun run = RunAbout(base, c.close);
    ASSERT_TRUE(run.boxShown);
    EXPECT_FALSE(run.ontopWhileOpen);
    EXPECT_FALSE(run.hintWhileOpen);
    EXPECT_EQ(base.State().ontop, c.ontop);
    EXPECT_EQ(OnTop(base), c.ontop);
    EXPECT_TRUE(base.isVisible());
    EXPECT_EQ(base.pos(), place);
    EXPECT_TRUE(window.messages.shown.empty());
  }
}

}  // namespace
