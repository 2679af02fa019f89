/*
 * Shows messages in modal Qt boxes, with the interface's icon mapped to Qt's.
 */
#include "qt_message_boxes.h"

#include <QMessageBox>

namespace {

QMessageBox::Icon QtIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Exclamation:
      return QMessageBox::Warning;
    case MessageIcon::Stop:
      return QMessageBox::Critical;
    case MessageIcon::Information:
      return QMessageBox::Information;
  }
  // Reached just by a value outside the enumeration.
  return QMessageBox::NoIcon;
}

}  // namespace

void QtMessageBoxes::Show(const std::string& text, const std::string& title, MessageIcon icon) {
  QMessageBox box(QtIcon(icon), QString::fromStdString(title), QString::fromStdString(text),
                  QMessageBox::Ok, m_owner);
  // Without this Qt may take text that looks like markup for rich text.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}
