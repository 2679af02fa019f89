/*
 * Puts a shown window, a hidden one and a null pointer through SetStayOnTop, and checks its
 * result, the window flag, and that visibility is unchanged.
 */
#include "staytop.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace {

TEST(StayOnTop, TogglesTheHintAndKeepsPlaceAndVisibility) {
  QWidget window;
  window.setGeometry(120, 80, 200, 100);
  window.show();
  const QRect place = window.frameGeometry();
  // Qt hides a shown widget when its window flags change, so visibility is checked after each
  // switch.
  for (int flag : {1, 0, 1}) {
    EXPECT_TRUE(SetStayOnTop(flag, &window)) << flag;
    EXPECT_EQ(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint), flag == 1);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.frameGeometry(), place);
  }
}

TEST(StayOnTop, HiddenWindowStaysHidden) {
  QWidget window;
  EXPECT_TRUE(SetStayOnTop(1, &window));
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST(StayOnTop, NoWindowFails) { EXPECT_FALSE(SetStayOnTop(1, nullptr)); }

}  // namespace
