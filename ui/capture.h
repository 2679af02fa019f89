#pragma once
// The numbered bitmap files a capture picture is written to.
#include <QString>
#include <optional>
#include <string>

#include "message_boxes.h"
#include "surface.h"

// folder + "/file" + n as at least three digits + ".bmp".
QString CaptureFilePath(const QString& folder, int number);

inline constexpr int LastCaptureNumber = 32767;

// Writes picture as a 24-bit BMP and csv beside it (CaptureCsvPath) under the smallest number
// from 1 to LastCaptureNumber whose two names are both free, and returns the picture's path.
// Each name is claimed by creating it exclusively, so that captures running at once, from this
// window or another, never share a number. The two files appear complete or not at all: a
// failure, told in a message box with the system's reason, leaves neither.
std::optional<QString> SaveCapture(const Surface& picture, const std::string& csv,
                                   const QString& folder, MessageBoxes& messages);
