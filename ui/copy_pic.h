#pragma once
#include "clipboard.h"
#include "surface.h"

// Puts a copy of the picture's whole image on the clipboard. When the copy cannot be made
// (out of memory), nothing is copied and the clipboard keeps its content.
void CopyPicToClipboard(const Surface& picture, Clipboard& clipboard);
