#include "surface.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <vector>

#include "line_raster.h"

namespace {

// 96 dpi in dots per metre, so that a point of text is 96/72 pixels.
constexpr int DotsPerMetre96 = 3780;
constexpr int DashOn = 18, DashPeriod = 24;
constexpr int DotOn = 3, DotPeriod = 6;

bool PatternIsOn(LineStyle style, long long step) {
  switch (style) {
    case LineStyle::Dashed:
      return step % DashPeriod < DashOn;
    case LineStyle::Dotted:
      return step % DotPeriod < DotOn;
    case LineStyle::Solid:
      break;
  }
  return true;
}

QImage BlankImage(int widthPx, int heightPx, uint32_t backColor) {
  QImage image(std::max(widthPx, 1), std::max(heightPx, 1), QImage::Format_RGB32);
  image.setDotsPerMeterX(DotsPerMetre96);
  image.setDotsPerMeterY(DotsPerMetre96);
  image.fill(PixelFromBgr(backColor));
  return image;
}

}  // namespace

uint32_t PixelFromBgr(uint32_t bgr) {
  return 0xFF000000u | ((bgr & 0xFFu) << 16) | (bgr & 0xFF00u) | ((bgr >> 16) & 0xFFu);
}

uint32_t BgrFromPixel(uint32_t pixel) {
  return ((pixel & 0xFFu) << 16) | (pixel & 0xFF00u) | ((pixel >> 16) & 0xFFu);
}

Surface::Surface(int widthPx, int heightPx, uint32_t backColor)
    : m_image(BlankImage(widthPx, heightPx, backColor)),
      m_backColor(backColor & 0xFFFFFFu),
      m_font(QStringLiteral("DejaVu Sans")) {
  m_font.setPointSizeF(8);
  // Crisp glyphs: text drawn twice at one place gives the same pixels, as on a bitmap font.
  m_font.setStyleStrategy(QFont::NoAntialias);
}

int Surface::Width() const { return m_image.width(); }
int Surface::Height() const { return m_image.height(); }

void Surface::SetSize(int widthPx, int heightPx) {
  m_image = BlankImage(widthPx, heightPx, m_backColor);
  ++m_revision;
}

void Surface::Clear() {
  m_image.fill(PixelFromBgr(m_backColor));
  ++m_revision;
}

void Surface::SetBackColor(uint32_t bgr) { m_backColor = bgr & 0xFFFFFFu; }
uint32_t Surface::BackColor() const { return m_backColor; }

void Surface::SetForeColor(uint32_t bgr) {
  m_foreColor = bgr & 0xFFFFFFu;
  m_forePixel = PixelFromBgr(m_foreColor);
}
uint32_t Surface::ForeColor() const { return m_foreColor; }

void Surface::SetLineStyle(LineStyle style) { m_lineStyle = style; }
LineStyle Surface::GetLineStyle() const { return m_lineStyle; }
void Surface::SetDrawMode(DrawMode mode) { m_drawMode = mode; }
DrawMode Surface::GetDrawMode() const { return m_drawMode; }

void Surface::SetFontName(const QString& name) { m_font.setFamily(name); }
QString Surface::FontName() const { return m_font.family(); }
void Surface::SetFontSize(double points) { m_font.setPointSizeF(points); }
double Surface::FontSize() const { return m_font.pointSizeF(); }
void Surface::SetItalic(bool italic) { m_font.setItalic(italic); }
bool Surface::Italic() const { return m_font.italic(); }

void Surface::SetFace(const Face& face) {
  SetFontName(QString::fromLatin1(face.family));
  SetFontSize(face.points);
}

void Surface::MoveTo(int x, int y) {
  m_penX = x;
  m_penY = y;
  m_patternPhase = 0;
}

void Surface::PaintLinePixel(int x, int y) {
  auto* pixel = reinterpret_cast<uint32_t*>(m_image.scanLine(y)) + x;
  *pixel = m_drawMode == DrawMode::Invert ? (*pixel ^ 0x00FFFFFFu) : m_forePixel;
}

void Surface::LineTo(int x, int y) {
  const long long phase = m_patternPhase;
  VisitLinePixels(m_penX, m_penY, x, y, Width(), Height(), [&](long long step, int px, int py) {
    if (PatternIsOn(m_lineStyle, phase + step)) PaintLinePixel(px, py);
  });
  m_patternPhase += LineStepCount(m_penX, m_penY, x, y);
  m_penX = x;
  m_penY = y;
  ++m_revision;
}

void Surface::Line(int x1, int y1, int x2, int y2) {
  MoveTo(x1, y1);
  LineTo(x2, y2);
}

void Surface::SetTextPosition(int x, int y) {
  m_textX = x;
  m_textY = y;
}
int Surface::TextX() const { return m_textX; }
int Surface::TextY() const { return m_textY; }

int Surface::TextLineHeight() const { return QFontMetrics(m_font, &m_image).height(); }

void Surface::PrintText(const QString& text) {
  {
    QPainter painter(&m_image);
    painter.setFont(m_font);
    painter.setPen(QColor::fromRgb(PixelFromBgr(m_foreColor)));
    const QFontMetrics metrics(m_font, &m_image);
    painter.drawText(QPoint(m_textX, m_textY + metrics.ascent()), text);
  }
  m_textY += TextLineHeight();
  ++m_revision;
}

QString Surface::NumberItem(double value) {
  const QString digits = QString::number(value, 'g', 15);
  return value < 0 ? digits + QLatin1Char(' ') : QLatin1Char(' ') + digits + QLatin1Char(' ');
}

int64_t Surface::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return -1;
  return BgrFromPixel(reinterpret_cast<const uint32_t*>(m_image.constScanLine(y))[x]);
}

void Surface::SetPixel(int x, int y, uint32_t bgr) {
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return;
  reinterpret_cast<uint32_t*>(m_image.scanLine(y))[x] = PixelFromBgr(bgr);
  ++m_revision;
}

std::vector<char> Surface::BmpImage() const {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!QImageWriter(&buffer, "bmp").write(m_image)) return {};
  return std::vector<char>(bytes.cbegin(), bytes.cend());
}

void BitBlt(Surface& dst, int dx, int dy, int w, int h, const Surface& src, int sx, int sy,
            RasterOp op) {
  // Shrink the rectangle until it lies inside both surfaces; 64-bit so that no edge overflows.
  long long left = std::max({0LL, -static_cast<long long>(dx), -static_cast<long long>(sx)});
  long long top = std::max({0LL, -static_cast<long long>(dy), -static_cast<long long>(sy)});
  const long long right =
      std::min({static_cast<long long>(w), static_cast<long long>(dst.Width()) - dx,
                static_cast<long long>(src.Width()) - sx});
  const long long bottom =
      std::min({static_cast<long long>(h), static_cast<long long>(dst.Height()) - dy,
                static_cast<long long>(src.Height()) - sy});
  if (left >= right || top >= bottom) return;
  const int width = static_cast<int>(right - left);
  // A copy within one surface reads from a snapshot, so overlapping rectangles stay intact.
  const QImage source = &src == &dst ? src.Image().copy() : src.Image();
  QImage& target = dst.Image();
  for (long long row = top; row < bottom; ++row) {
    const auto* from =
        reinterpret_cast<const uint32_t*>(source.constScanLine(static_cast<int>(sy + row))) + sx +
        left;
    auto* to = reinterpret_cast<uint32_t*>(target.scanLine(static_cast<int>(dy + row))) + dx + left;
    if (op == RasterOp::SrcCopy) {
      std::memcpy(to, from, static_cast<size_t>(width) * sizeof(uint32_t));
    } else {
      for (int x = 0; x < width; ++x) to[x] &= from[x];
    }
  }
}
