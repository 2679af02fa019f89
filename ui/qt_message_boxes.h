#pragma once
#include "message_boxes.h"

class QWidget;

// Modal QMessageBox with one OK button, owned by the given window (may be null).
class QtMessageBoxes : public MessageBoxes {
 public:
  explicit QtMessageBoxes(QWidget* owner = nullptr) : m_owner(owner) {}
  void SetOwner(QWidget* owner) { m_owner = owner; }
  void Show(const std::string& text, const std::string& title, MessageIcon icon) override;

 private:
  QWidget* m_owner;
};
