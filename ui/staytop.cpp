#include "staytop.h"

#include <QWidget>
#include <QWindow>

bool SetStayOnTop(int flag, QWidget* window) {
  if (window == nullptr) return false;
  const bool onTop = flag == 1;
  const bool wasVisible = window->isVisible();
  const QPoint place = window->pos();
  // Changing a window flag hides a shown window; Qt re-creates it with the new hint on show.
  window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
  if (wasVisible) {
    window->move(place);
    window->show();
  }
  if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != onTop) return false;
  const QWindow* native = window->windowHandle();
  if (wasVisible && (native == nullptr || !native->isVisible())) return false;
  return native == nullptr || native->flags().testFlag(Qt::WindowStaysOnTopHint) == onTop;
}
