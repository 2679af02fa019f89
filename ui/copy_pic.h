#pragma once
#include <QImage>

#include "clipboard.h"
#include "surface.h"

// The picture's whole image in the clipboard's format; a null image when the copy cannot be made
// (out of memory).
QImage ClipboardImage(const Surface& picture);

// Puts a copy of the picture's whole image on the clipboard. When the copy cannot be made
// (out of memory), nothing is copied and the clipboard keeps its content.
void CopyPicToClipboard(const Surface& picture, Clipboard& clipboard);
