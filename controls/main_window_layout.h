#pragma once
// The saved layout of the main window's custom controls, compiled into the program.
#include <QString>
#include <QStringList>
#include <map>

#include "property_bag.h"

// The control names the layout may mention: "Gauge1", "Slider", "XSlider".
QStringList MainWindowLayoutControls();
QString MainWindowLayoutText();
// Parsed MainWindowLayoutText(); throws std::runtime_error as ParseSavedLayout does.
std::map<QString, PropertyBag> LoadMainWindowLayout();
