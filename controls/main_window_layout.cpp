#include "main_window_layout.h"

#include <QFile>
#include <stdexcept>

#include "saved_layout.h"

// The resource sits in a static library, so it is registered by hand before use.
static void RegisterControlsResources() { Q_INIT_RESOURCE(controls); }

QStringList MainWindowLayoutControls() { return {"Gauge1", "Slider", "XSlider"}; }

QString MainWindowLayoutText() {
  RegisterControlsResources();
  QFile file(":/controls/main_window_layout.txt");
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    throw std::runtime_error("saved layout resource is missing");
  }
  return QString::fromUtf8(file.readAll());
}

std::map<QString, PropertyBag> LoadMainWindowLayout() {
  return ParseSavedLayout(MainWindowLayoutText(), MainWindowLayoutControls());
}
