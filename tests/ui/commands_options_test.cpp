/*
 * Opens the options dialog of a main window on fakes and checks where it lands and what Apply
 * changes. The checks run straight after the clicks, with no turn of the event loop, so state,
 * label palette, grid and plot must all be updated within the click.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "fake_platform.h"
#include "frm_options.h"
#include "surface_view.h"

namespace {

using ui_fakes::TestWindow;

class WindowOptions : public ::testing::Test {
 protected:
  FrmOptions& Dialog() { return *base.Ui().OptionsForm; }

  TestWindow window;
  Base& base = *window.base;
};

TEST_F(WindowOptions, OpensAboveTheMainWindowOrBelowNearTheTop) {
  base.move(100, 400);
  base.OnCmdOptionsClick();
  ASSERT_TRUE(Dialog().isVisible());
  EXPECT_EQ(Dialog().frameGeometry().left(), base.frameGeometry().left());
  // QRect::bottom() is the last row inside the frame, hence the + 1: a main window at y = 400
  // needs a dialog whose last row is 399.
  EXPECT_EQ(Dialog().frameGeometry().bottom() + 1, base.frameGeometry().top());

  Dialog().CancelButton->click();
  base.move(100, 0);
  base.OnCmdOptionsClick();
  EXPECT_EQ(Dialog().frameGeometry().top(), base.frameGeometry().bottom() + 1);
}

TEST_F(WindowOptions, ApplyRedrawsWithNewColorsGridAndStayOnTop) {
  std::fill(base.State().RealOut.begin(), base.State().RealOut.end(), -20.0f);
  base.OnCmdOptionsClick();
  Dialog().CmbFreeColor->setCurrentText("Green");
  Dialog().CmbGrid->setCurrentText("Dotted");
  Dialog().ChkOnTop->setChecked(true);
  Dialog().CmdApply->click();

  EXPECT_EQ(base.State().FreeColor, 0x00FF00u);
  EXPECT_EQ(base.Ui().LblYFree->palette().color(QPalette::WindowText), QColor(0, 255, 0));
  EXPECT_EQ(base.Picture().Grid.GetLineStyle(), LineStyle::Dotted);
  // The bars from -20 dB (row 50) down, in the new colour.
  EXPECT_EQ(base.Picture().Scope.Pixel(10, 210), 0x00FF00);
  EXPECT_TRUE(base.State().ontop);
  EXPECT_TRUE(base.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  // Qt hides a window when its flags change, so staying visible means it was shown again after the
  // stay-on-top flag was set.
  EXPECT_TRUE(base.isVisible());
  EXPECT_TRUE(window.messages.shown.empty());
}

}  // namespace
