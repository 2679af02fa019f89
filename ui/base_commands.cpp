#include "base.h"

void Base::OnCmdOptionsClick() {}

void Base::OnCmdCaptureClick() {}

void Base::OnCmdAboutClick() {}

void Base::OnScopeMousePressed(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}

void Base::OnScopeMouseMoved(Qt::MouseButtons, Qt::KeyboardModifiers, int, int) {}

bool Base::ChkOnTop() { return true; }
