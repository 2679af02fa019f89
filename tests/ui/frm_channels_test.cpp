/*
 * Tests the dialog that asks which channel of a stereo file to analyse, and the rule for its place
 * on the screen. The dialog writes its answer into a variable of its owner: 1 or 2 on OK, 0 when
 * it is dismissed. Ask returns while the question is still open, so a test asks, then clicks, then
 * reads the variable.
 */
#include "frm_channels.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <functional>

namespace {

class FrmChannelsTest : public ::testing::Test {
 protected:
  FrmChannelsTest() {
    mainWindow.setGeometry(200, 400, 540, 370);
    mainWindow.show();
  }
  // The variable is set to 3, which is no answer, so a button that writes nothing is noticed.
  int16_t AnswerOf(QPushButton* button) {
    channel = 3;
    dialog.Ask();
    button->click();
    return channel;
  }

  // The dialog takes this variable, the window and the slider, so they are declared before it.
  int16_t channel = 3;
  QWidget mainWindow;
  QWidget* slider = new QWidget(&mainWindow);
  FrmChannels dialog{channel, &mainWindow, slider, 96};
};

TEST_F(FrmChannelsTest, FirstQuestionPreselectsTheLeftChannel) {
  EXPECT_EQ(AnswerOf(dialog.OKButton), 1);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_FALSE(dialog.isModal());
}

TEST_F(FrmChannelsTest, RightChannelIsAnsweredAndPreselectedNextTime) {
  dialog.Ask();
  dialog.OptCh2->click();
  dialog.OKButton->click();
  EXPECT_EQ(channel, 2);
  dialog.Ask();
  EXPECT_TRUE(dialog.OptCh2->isChecked());
  EXPECT_FALSE(dialog.OptCh1->isChecked());
}

TEST_F(FrmChannelsTest, CancelFrameCloseAndEscapeAnswerZero) {
  // The right channel is chosen first, so a Cancel that took the selected option would answer 2.
  dialog.OptCh2->setChecked(true);
  EXPECT_EQ(AnswerOf(dialog.CancelButton), 0);
  for (const auto& dismiss : {std::function<void()>([&] { dialog.close(); }),
                              std::function<void()>([&] { dialog.reject(); })}) {
    channel = 3;
    dialog.Ask();
    dismiss();
    EXPECT_EQ(channel, 0);
    EXPECT_FALSE(dialog.isVisible());
  }
}

// At 96 dots per inch one pixel is 15 twips, so the width of 385 pixels is 5775 twips.
TEST_F(FrmChannelsTest, LayoutIsTheTwipLayoutAt96Dpi) {
  EXPECT_EQ(dialog.windowTitle(), "Kestrava Input");
  EXPECT_EQ(dialog.size(), QSize(385, 70));
  EXPECT_EQ(dialog.Label1->geometry(), QRect(22, 10, 231, 29));
  EXPECT_EQ(dialog.OptCh1->geometry(), QRect(24, 48, 105, 13));
  EXPECT_EQ(dialog.OptCh2->geometry(), QRect(142, 48, 113, 15));
  EXPECT_EQ(dialog.OKButton->geometry(), QRect(294, 6, 81, 25));
  EXPECT_EQ(dialog.CancelButton->geometry(), QRect(294, 38, 81, 25));
  EXPECT_EQ(dialog.Label1->text(),
            "This wave file is in stereo. Please select which channel to analyze:");
  EXPECT_EQ(dialog.OptCh1->text(), "Channel 1 (Left)");
  EXPECT_EQ(dialog.OptCh2->text(), "Channel 2 (right)");
}

TEST_F(FrmChannelsTest, CaptionsFitTheirPlaces) {
  for (const QRadioButton* option : {dialog.OptCh1, dialog.OptCh2})
    EXPECT_LE(option->sizeHint().width(), option->width()) << option->text().toStdString();
  EXPECT_LE(dialog.Label1->heightForWidth(dialog.Label1->width()), dialog.Label1->height());
}

// The place is worked out for the first question only. Moving the main window afterwards must not
// move the dialog.
TEST_F(FrmChannelsTest, PlacedOnceAboveTheMainWindow) {
  dialog.Ask();
  const QPoint first = dialog.frameGeometry().topLeft();
  EXPECT_EQ(first,
            ChannelsDialogTopLeft(mainWindow.frameGeometry(), dialog.frameGeometry().height()));
  dialog.CancelButton->click();
  mainWindow.move(300, 500);
  dialog.Ask();
  EXPECT_EQ(dialog.frameGeometry().topLeft(), first);
}

// The dialog goes above if the main window's top exceeds its height: 400 - 100 = 300. A top of 100
// is not enough for a height of 100, so it goes below, at 100 + 370 = 470.
TEST(ChannelsDialogTopLeft, AboveWhenThereIsRoomElseBelow) {
  struct Case {
    QRect mainFrame;
    int height;
    QPoint expected;
  };
  for (const Case& c :
       {Case{{100, 400, 540, 370}, 100, {100, 300}}, Case{{100, 100, 540, 370}, 100, {100, 470}},
        Case{{0, 0, 540, 370}, 100, {0, 370}}}) {
    EXPECT_EQ(ChannelsDialogTopLeft(c.mainFrame, c.height), c.expected) << c.mainFrame.top();
  }
}

}  // namespace
