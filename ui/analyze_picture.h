#pragma once
// The picture that the window's Capture gives after a batch, drawn without a window: the
// standard layout at 96 dpi, the start-up view (X range 1, vertical scale 10), colours and
// grid, the final frame of the batch, the title and the slice texts. Needs a QGuiApplication
// (the offscreen platform serves) for the fonts.
#include <QImage>
#include <string>

#include "analyze_batch.h"

QImage BatchPicture(const BatchOutcome& outcome);

// Writes the image as PNG; on failure false and the reason.
bool SavePng(const QImage& image, const std::string& path, std::string* error);
