#pragma once
// The design-time settings of a window's controls as text, one setting a line:
//   Control.key = value
// Blank lines and lines starting with '#' are allowed. Values are decimal or 0x hex and may
// be negative; hex up to 0xFFFFFFFF gives the 32-bit pattern (0xFFFFFFFF is -1).
#include <QString>
#include <QStringList>
#include <map>

#include "property_bag.h"

// One bag per control name. Throws std::runtime_error naming the line number and its text
// on a malformed line, a value outside 32 bits, a key given twice for one control, or a
// control not in knownControls (names match exactly; keys match without regard to case).
std::map<QString, PropertyBag> ParseSavedLayout(const QString& text,
                                                const QStringList& knownControls);
