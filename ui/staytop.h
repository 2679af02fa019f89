#pragma once
class QWidget;

// Keeps a top-level window above all others (flag 1) or lets it go back among them (flag 0),
// keeping its place on the screen and whether it is shown. False when there is no window or
// the window system did not take the change.
bool SetStayOnTop(int flag, QWidget* window);
