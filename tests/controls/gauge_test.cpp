#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>

#include "gauge_model.h"
#include "gauge_widget.h"

namespace {

// Gauge1 of the main window: 765 x 255 twips on a 96-dpi screen.
GaugeModel Gauge1Model() {
  GaugeModel model(15);
  model.Resize(765, 255);
  return model;
}

}  // namespace

TEST(GaugeModel, ResizeInsetsTheBarAndShowsHalfTheTrough) {
  GaugeModel model = Gauge1Model();
  EXPECT_EQ(model.Inside().top, 25);
  EXPECT_EQ(model.Inside().left, 25);
  EXPECT_EQ(model.Inside().height, 205);
  EXPECT_EQ(model.Inside().width, 382.5);
  EXPECT_EQ(model.Container().width, 765);
  EXPECT_EQ(model.Container().height, 255);

  model.SetProgressPercent(100);
  model.Resize(765, 255);
  EXPECT_EQ(model.Inside().width, 382.5);
  EXPECT_EQ(model.ProgressPercent(), 100);
}

TEST(GaugeModel, ResizeTooSmallForTheInsetKeepsTheBarHeight) {
  GaugeModel model = Gauge1Model();
  model.Resize(300, 40);
  EXPECT_EQ(model.Inside().height, 205);
  EXPECT_EQ(model.Container().height, 40);
  EXPECT_EQ(model.Inside().width, 150);
}

struct ProgressCase {
  int32_t percent;
  double width;
};

class GaugeProgress : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(GaugeProgress, BarWidthInWholePixelsStopsShortOfTheRightEdge) {
  GaugeModel model = Gauge1Model();
  model.SetProgressPercent(GetParam().percent);
  EXPECT_EQ(model.Inside().width, GetParam().width);
}

INSTANTIATE_TEST_SUITE_P(Gauge1, GaugeProgress,
                         ::testing::Values(ProgressCase{0, 0}, ProgressCase{50, 345},
                                           ProgressCase{100, 705}, ProgressCase{101, 705},
                                           ProgressCase{1, 0}, ProgressCase{3, 15}));

TEST(GaugeModel, NegativeProgressLeavesTheBarAlone) {
  GaugeModel model = Gauge1Model();
  model.SetProgressPercent(50);
  model.SetProgressPercent(-10);
  EXPECT_EQ(model.ProgressPercent(), -10);
  EXPECT_EQ(model.Inside().width, 345);
}

TEST(GaugeModel, SettersReportTheirKeyAndColorTheirChild) {
  GaugeModel model = Gauge1Model();
  QStringList reports;
  model.OnReport = [&reports](const QString& key) { reports << key; };
  model.SetColorDark(0xC0C0);
  model.SetColorLight(0x404040);
  model.SetProgressPercent(20);
  EXPECT_EQ(reports, QStringList({"ColorDark", "ColorLight", "ProgressPercent"}));
  EXPECT_EQ(model.InsideColor(), 0xC0C0u);
  EXPECT_EQ(model.ContainerColor(), 0x404040u);
}

TEST(GaugeModel, ReadingABagWithoutKeysGivesBlueOnWhiteAndFifty) {
  GaugeModel model = Gauge1Model();
  model.SetColorDark(0xC0C0);
  model.SetColorLight(0x404040);
  model.SetProgressPercent(10);
  QStringList reports;
  model.OnReport = [&reports](const QString& key) { reports << key; };
  model.Resize(765, 255);

  model.ReadProperties(PropertyBag());
  EXPECT_EQ(model.ColorDark(), 0xFF0000u);
  EXPECT_EQ(model.InsideColor(), 0xFF0000u);
  EXPECT_EQ(model.ColorLight(), 0xFFFFFFu);
  EXPECT_EQ(model.ContainerColor(), 0xFFFFFFu);
  EXPECT_EQ(model.ProgressPercent(), 50);
  EXPECT_EQ(model.Inside().width, 382.5);  // as the resize left it
  EXPECT_TRUE(reports.isEmpty());
}

TEST(GaugeModel, WritesOnlyValuesThatDifferFromTheirDefaults) {
  GaugeModel model = Gauge1Model();
  PropertyBag fresh;
  model.WriteProperties(fresh);
  EXPECT_TRUE(fresh.Keys().isEmpty());

  model.SetColorDark(0xC0C0);
  model.SetProgressPercent(0);
  PropertyBag bag;
  model.WriteProperties(bag);
  EXPECT_EQ(bag.Keys(), QStringList({"ColorDark", "ProgressPercent"}));
  EXPECT_EQ(bag.ReadInt32("colordark", -1), 0xC0C0);
  EXPECT_EQ(bag.ReadInt32("progresspercent", -1), 0);
}

TEST(GaugeWidget, ChildrenFollowTheModelInPixels) {
  GaugeWidget gauge;
  ASSERT_EQ(gauge.Model().TwipsPerPixel(), 15);  // the offscreen screen is 96 dpi
  auto* container = gauge.findChild<QLabel*>("lblContainer");
  auto* inside = gauge.findChild<QFrame*>("fInside");
  ASSERT_NE(container, nullptr);
  ASSERT_NE(inside, nullptr);
  EXPECT_EQ(gauge.size(), QSize(200, 17));  // 3000 x 250 twips

  gauge.resize(51, 17);
  gauge.SetProgressPercent(50);
  EXPECT_EQ(inside->geometry(), QRect(2, 2, 23, 14));
  EXPECT_EQ(container->geometry(), QRect(0, 0, 51, 17));
  gauge.SetColorDark(0xC0C0);
  EXPECT_EQ(inside->palette().color(QPalette::Window), QColor(192, 192, 0));
}
