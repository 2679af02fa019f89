#pragma once
#include <string>

// Whether a window can be shown: a display is set, or a Qt platform was chosen explicitly.
bool HasDisplay();
// The one line printed when there is none.
std::string NoDisplayMessage();
