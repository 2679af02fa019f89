#pragma once
// The 48 x 28 picture of bevelled grey arrow buttons that the slider copies from. Tiles of
// 10 x 14: left arrow released at (0, 0), pressed at (0, 14); right arrow released at
// (10, 0), pressed at (10, 14). x 20..47 holds up and down arrows (14 x 14) in the same
// two looks. Every colour is a neutral grey.
#include "surface.h"

const Surface& ArrowTiles();
