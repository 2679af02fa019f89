#include "faces.h"

#include <cmath>

QFont WidgetFont(const Face& face, double dotsPerInch) {
  QFont font(QString::fromLatin1(face.family));
  font.setPixelSize(static_cast<int>(std::nearbyint(face.points * dotsPerInch / 72.0)));
  return font;
}
