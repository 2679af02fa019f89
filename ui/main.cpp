#include <QApplication>
#include <QWidget>
#include <cstdio>

#include "display_check.h"

int main(int argc, char** argv) {
  if (!HasDisplay()) {
    std::fprintf(stderr, "%s\n", NoDisplayMessage().c_str());
    return 1;
  }
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle("Kestrava  1.80");
  window.resize(539, 366);
  window.show();
  return app.exec();
}
