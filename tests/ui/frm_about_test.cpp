/*
 * Checks the about box on fake services: its texts and size, the keys that close it, and the
 * message shown when no system information tool is found. The box works on the fixture's own
 * launcher and message recorder, so a test clicks first and then reads what they recorded.
 */
#include "frm_about.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "fake_platform.h"

namespace {

using ui_fakes::RecordingLauncher;
using ui_fakes::RecordingMessageBoxes;

class AboutBox : public ::testing::Test {
 protected:
  // The services are built from the three fakes and the box from the services, so this order has
  // to stay.
  NoRegistry registry;
  RecordingLauncher launcher;
  RecordingMessageBoxes messages;
  SystemInfoServices services{registry, launcher, messages, ""};
  frmAbout about{services};
};

TEST_F(AboutBox, ShowsTitleVersionAndNote) {
  EXPECT_EQ(about.windowTitle(), "About Kestrava");
  EXPECT_EQ(about.lblTitle->text(), "Kestrava");
  EXPECT_EQ(about.lblVersion->text(), "Version 1.80");
  EXPECT_EQ(about.lblDisclaimer->text(),
            "Performance: With an FFT window size of 1024, and Freerun mode off, expect about 16 "
            "slices/sec on a Pentium II 400.");
  EXPECT_EQ(about.size(), QSize(376, 278));
  EXPECT_TRUE(about.lblFftSource->text().contains("fftw.org"));
}

TEST_F(AboutBox, EnterAndEscCloseIt) {
  for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
    about.show();
    // A box that never opened would pass the check below without the key doing anything.
    ASSERT_TRUE(about.isVisible());
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&about, &press);
    EXPECT_FALSE(about.isVisible()) << key;
  }
}

TEST_F(AboutBox, SystemInfoWithoutAToolTellsSo) {
  about.cmdSysInfo->click();
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, "System Information Is Unavailable At This Time");
  EXPECT_TRUE(launcher.started.empty());
}

// The minor number is not padded: 5 gives 2.5, not 2.05.
TEST(Version, MajorAndMinorInDecimal) {
  EXPECT_EQ(VersionText(1, 80), "Version 1.80");
  EXPECT_EQ(VersionText(2, 5), "Version 2.5");
}

}  // namespace
