// Renders every colour scheme in both shading directions with each of the three thumbs into
// one PNG, to look at: slider_scheme_sheet [output.png]
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <cstdlib>

#include "main_window_layout.h"
#include "property_bag.h"
#include "random_source.h"
#include "slider_widget.h"

namespace {

constexpr int kSliderWidthPx = 143;  // a bar of 123 pixels, as on the main window
constexpr int kSliderHeightPx = 14;
constexpr int kZoom = 4;
constexpr int kCaptionWidthPx = 150;
constexpr int kGapPx = 8;

// Properties go in before the size, the order SliderModel needs: its LoadProperties paints
// nothing, while its Resize does.
QImage Render(RandomSource& random, const PropertyBag& bag, int heightPx) {
  SliderWidget slider(random);
  slider.LoadProperties(bag);
  slider.resize(kSliderWidthPx, heightPx);
  slider.show();
  return slider.grab().toImage();
}

QImage RenderScheme(RandomSource& random, int32_t scheme, int32_t reverse, int32_t thumb) {
  PropertyBag bag;
  // These keys must match the ones SliderModel loads. Keys not set here take its loading defaults,
  // so the bar is sunken and shows its value.
  bag.Set("ColourScheme", scheme);
  bag.Set("ShadingDirection", reverse);
  bag.Set("BarControl", thumb);
  // Red 0xC0, green 0x60, blue 0x30. SliderModel::LoadProperties bypasses SetBarStyle, so scheme 2
  // keeps this colour too instead of drawing a random one.
  bag.Set("BarBackColor", 0x3060C0);
  bag.Set("BarMinValue", 0);
  bag.Set("BarMaxValue", 100);
  bag.Set("BarValue", 30);
  return Render(random, bag, kSliderHeightPx);
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before QApplication, which chooses its platform plugin when constructed. A value
  // already in the environment wins.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : "slider_schemes.png";
  StdRandomSource random;
  // A cell is 143 * 4 + 8 = 580 pixels wide and 14 * 4 + 8 = 64 high, so the sheet measures 1890
  // by 1108, with 16 rows for eight schemes in two directions.
  const int cellW = kSliderWidthPx * kZoom + kGapPx;
  const int cellH = kSliderHeightPx * kZoom + kGapPx;
  const int top = 20 + cellH;
  QImage sheet(kCaptionWidthPx + 3 * cellW, top + 16 * cellH, QImage::Format_RGB32);
  sheet.fill(Qt::white);
  QPainter painter(&sheet);
  const char* thumbs[] = {"standard", "split", "filled bar"};
  for (int t = 0; t < 3; ++t) painter.drawText(kCaptionWidthPx + t * cellW, 14, thumbs[t]);
  // The main window's vertical-scale slider at its own size, value 6 of 2..10.
  PropertyBag mainWindow = LoadMainWindowLayout().at("Slider");
  mainWindow.Set("BarValue", 6);
  painter.drawText(4, 20 + cellH / 2, "main window");
  const int mainHeightPx = 13;
  painter.drawImage(QRect(kCaptionWidthPx, 20, kSliderWidthPx * kZoom, mainHeightPx * kZoom),
                    Render(random, mainWindow, mainHeightPx));
  for (int scheme = 0; scheme < 8; ++scheme) {
    for (int reverse = 0; reverse < 2; ++reverse) {
      const int y = top + (scheme * 2 + reverse) * cellH;
      painter.drawText(4, y + cellH / 2,
                       QString("scheme %1 %2").arg(scheme).arg(reverse ? "reversed" : "normal"));
      for (int thumb = 0; thumb < 3; ++thumb) {
        const QImage slider = RenderScheme(random, scheme, reverse, thumb);
        painter.drawImage(QRect(kCaptionWidthPx + thumb * cellW, y, kSliderWidthPx * kZoom,
                                kSliderHeightPx * kZoom),
                          slider);
      }
    }
  }
  // The painter has to let go of the image before it is saved.
  painter.end();
  // The image format follows the suffix of the path, so a name without a known one fails here.
  if (!sheet.save(path)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return 1;
  }
  std::printf("%s\n", qPrintable(path));
  return 0;
}
