#include "slider_widget.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>

#include "slider_test_support.h"

namespace {

void Send(QWidget* target, QEvent::Type type, double x, Qt::MouseButton button,
          Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(x, 6), QPointF(x, 6), button, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &event);
}

struct ShownSlider {
  explicit ShownSlider(const PropertyBag& bag, int widthPx = 143) : random({0.25}), widget(random) {
    widget.LoadProperties(bag);
    widget.resize(widthPx, 13);
    widget.show();
    QObject::connect(&widget, &SliderWidget::Click, [this] { ++clicks; });
  }
  FixedRandomSource random;
  SliderWidget widget;
  int clicks = 0;
};

PropertyBag Range0To100(int32_t showValue) {
  return BagOf({{"barminvalue", 0},
                {"barmaxvalue", 100},
                {"barvalue", 50},
                {"barbchange", 3},
                {"barshowvalues", showValue}});
}

}  // namespace

TEST(SliderWidget, MapsButtonsAndPositionOntoTheModel) {
  ShownSlider s(Range0To100(0));
  ASSERT_EQ(s.widget.Model().ThumbX(), 72);
  Send(&s.widget, QEvent::MouseButtonPress, 79, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(s.widget.BarCurrentValue(), 53);
  Send(&s.widget, QEvent::MouseButtonRelease, 79, Qt::LeftButton, Qt::NoButton);
  Send(&s.widget, QEvent::MouseButtonPress, 100, Qt::RightButton, Qt::RightButton);
  EXPECT_EQ(s.widget.BarCurrentValue(), 73);
  Send(&s.widget, QEvent::MouseMove, 30, Qt::NoButton, Qt::RightButton);
  EXPECT_EQ(s.widget.BarCurrentValue(), 16);
  EXPECT_EQ(s.clicks, 3);
}

TEST(SliderWidget, NarrowWidgetScalesPixelsToItsExtent) {
  ShownSlider s(Range0To100(0), 15);
  ASSERT_EQ(s.widget.Model().Extent(), 25);
  Send(&s.widget, QEvent::MouseButtonPress, 14, Qt::LeftButton, Qt::LeftButton);  // x = 23.3
  EXPECT_EQ(s.widget.BarCurrentValue(), 53);
}

TEST(SliderWidget, ValueLabelShowsAndForwardsPresses) {
  ShownSlider s(Range0To100(1));
  auto* label = s.widget.findChild<QLabel*>("txt_Value");
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->isVisible());
  EXPECT_EQ(label->text(), "50");
  EXPECT_EQ(label->x(), 26);
  Send(label, QEvent::MouseButtonPress, 10, Qt::RightButton, Qt::RightButton);
  EXPECT_EQ(s.widget.BarCurrentValue(), 21);
  EXPECT_EQ(label->text(), "21");
  EXPECT_EQ(s.clicks, 1);
}
