// The plot reaches the screen one changed band at a time, and the slice count changes only its
// text; what shows must be what a full repaint and a label that grows with its text show.
#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <random>

#include "base_test_platform.h"
#include "surface_view.h"

namespace base_test {
namespace {

// Counts the events of one type that reach a widget.
class EventCounter : public QObject {
 public:
  EventCounter(QWidget* widget, QEvent::Type type) : m_type(type) {
    widget->installEventFilter(this);
  }
  int count = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == m_type) ++count;
    return false;
  }

 private:
  QEvent::Type m_type;
};

class ScopeRepaint : public BaseTest {
 protected:
  // What the window shows of the plot: the flushed backing store, not a fresh rendering.
  QImage Shown() {
    QCoreApplication::processEvents();
    const QPoint at = base->Ui().ScopeView->mapTo(base.get(), QPoint(0, 0));
    return base->screen()
        ->grabWindow(base->winId(), at.x(), at.y(), base->Ui().ScopeView->width(),
                     base->Ui().ScopeView->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }
  // The first pixel where the screen differs from the plot surface, as "x,y"; empty if none.
  std::string ShownDifference() {
    const QImage shown = Shown();
    const QImage& plot = std::as_const(base->Picture().Scope).Image();
    if (shown.size() != plot.size()) return "no picture of the plot";
    for (int y = 0; y < plot.height(); ++y) {
      for (int x = 0; x < plot.width(); ++x) {
        if (shown.pixel(x, y) != plot.pixel(x, y))
          return std::to_string(x) + "," + std::to_string(y);
      }
    }
    return "";
  }
};

TEST_F(ScopeRepaint, FramesRepaintedInBandsShowTheWholePlot) {
  ASSERT_EQ(ShownDifference(), "");
  std::mt19937 random(5);
  std::uniform_real_distribution<float> level(-100, 5);
  AnalyzerState& s = base->State();
  for (int frame = 0; frame < 12; ++frame) {
    // A few bins move each frame, far apart, so that each frame changes a band of the plot.
    for (int k = 0; k < 4; ++k) s.RealOut[(frame * 37 + k * 131) % 512] = level(random);
    s.AvgSpectrum[(frame * 53) % 512] = level(random);
    if (frame == 6) base->Ui().ChkFree->setChecked(false);
    if (frame == 8) base->Ui().ChkFree->setChecked(true);
    base->Plotter();
    ASSERT_EQ(ShownDifference(), "") << "frame " << frame;
  }
}

TEST_F(ScopeRepaint, AnUnchangedCountIsNotSetAgainAndANewOneKeepsTheLabelInPlace) {
  base->State().SliceCount = 7;
  base->Ui().ChkAvg->setChecked(true);
  QCoreApplication::processEvents();
  const QRect place = base->Ui().LblAvgnum->geometry();
  EventCounter paints(base->Ui().LblAvgnum, QEvent::Paint);
  EventCounter layouts(base->Ui().ScopeView, QEvent::LayoutRequest);
  base->Plotter();
  QCoreApplication::processEvents();
  EXPECT_EQ(paints.count, 0) << "same frame, same count: nothing to repaint";
  base->State().SliceCount = 123456;
  base->Plotter();
  QCoreApplication::processEvents();
  EXPECT_EQ(base->Ui().LblAvgnum->text(), QStringLiteral("123456"));
  EXPECT_EQ(paints.count, 1);
  EXPECT_EQ(layouts.count, 0);
  EXPECT_EQ(base->Ui().LblAvgnum->geometry(), place);
}

// The fixed label over white shows what a label just as wide as its text (at least 3 pixels)
// shows, and white beyond it.
TEST_F(ScopeRepaint, TheFixedCountLabelShowsAsOneThatGrowsWithItsText) {
  QLabel* label = base->Ui().LblAvgnum;
  const auto overWhite = [](QWidget* widget) {
    QImage image(widget->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
  };
  for (const QString& text : {QStringLiteral("1"), QStringLiteral("42"), QStringLiteral("99999")}) {
    label->setText(text);
    QLabel grown(text);
    grown.setFont(label->font());
    grown.resize(std::max(3, grown.sizeHint().width()), label->height());
    ASSERT_LE(grown.width(), label->width()) << text.toStdString();
    const QImage fixed = overWhite(label), reference = overWhite(&grown);
    for (int y = 0; y < fixed.height(); ++y) {
      for (int x = 0; x < fixed.width(); ++x) {
        const QRgb expected = x < reference.width() ? reference.pixel(x, y) : qRgb(255, 255, 255);
        ASSERT_EQ(fixed.pixel(x, y), expected) << text.toStdString() << " at " << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace base_test
