#include "surface_view.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QUrl>
#include <utility>

namespace {

QStringList LocalPaths(const QMimeData* mime) {
  QStringList paths;
  if (mime == nullptr || !mime->hasUrls()) return paths;
  for (const QUrl& url : mime->urls()) {
    if (url.isLocalFile()) paths.append(url.toLocalFile());
  }
  return paths;
}

}  // namespace

SurfaceView::SurfaceView(Surface& surface, QWidget* parent) : QWidget(parent), m_surface(surface) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize SurfaceView::sizeHint() const { return std::as_const(m_surface).Image().size(); }

void SurfaceView::Refresh() {
  if (isVisible()) {
    repaint();
  } else {
    update();
  }
}

void SurfaceView::SetAcceptsFileDrops(std::function<bool()> accepting) {
  setAcceptDrops(static_cast<bool>(accepting));
  m_acceptsFileDrops = std::move(accepting);
}

QStringList SurfaceView::WelcomePaths(const QMimeData* mime) const {
  if (!m_acceptsFileDrops || !m_acceptsFileDrops()) return {};
  return LocalPaths(mime);
}

void SurfaceView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // Read-only access, so that a repaint does not count as a change of the surface.
  const QImage& image = std::as_const(m_surface).Image();
  // Only the part asked for: a frame usually changes a band of the plot.
  const QRect part = event->rect() & image.rect();
  if (!part.isEmpty()) painter.drawImage(part.topLeft(), image, part);
  // Beyond a smaller image the widget shows white, the colour of an empty surface.
  if (image.width() < width()) {
    painter.fillRect(image.width(), 0, width() - image.width(), height(), Qt::white);
  }
  if (image.height() < height()) {
    painter.fillRect(0, image.height(), image.width(), height() - image.height(), Qt::white);
  }
}

void SurfaceView::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  emit MousePressed(event->button(), event->modifiers(), at.x(), at.y());
}

void SurfaceView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  emit MouseMoved(event->buttons(), event->modifiers(), at.x(), at.y());
}

void SurfaceView::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  emit MouseReleased(event->button(), event->modifiers(), at.x(), at.y());
}

void SurfaceView::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void SurfaceView::dragMoveEvent(QDragMoveEvent* event) {
  if (WelcomePaths(event->mimeData()).isEmpty()) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void SurfaceView::dropEvent(QDropEvent* event) {
  const QStringList paths = WelcomePaths(event->mimeData());
  if (paths.isEmpty()) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
  emit FilesDropped(paths);
}
