#pragma once
// A widget that shows a Surface at its pixel size, top left, and repaints from its retained
// image. It forwards the mouse in surface pixels and, when asked, accepts dropped files.
#include <QStringList>
#include <QWidget>

#include "surface.h"

class SurfaceView : public QWidget {
  Q_OBJECT

 public:
  explicit SurfaceView(Surface& surface, QWidget* parent = nullptr);

  Surface& surface() { return m_surface; }
  QSize sizeHint() const override;
  // Repaint now from the retained image (an update when the widget is not visible).
  void Refresh();
  // Off by default. When on, a drag is accepted (copy) when its mime data carries local file
  // URLs and refused otherwise; a drop emits the local paths in the drop's order.
  void SetAcceptsFileDrops(bool accept);

 signals:
  void MousePressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
  void MouseMoved(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x, int y);
  void MouseReleased(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
  void FilesDropped(const QStringList& paths);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  Surface& m_surface;
  bool m_acceptsFileDrops = false;
};
