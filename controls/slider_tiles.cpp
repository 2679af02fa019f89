/*
 * Draws grey bevelled arrow buttons pixel by pixel into one surface and shares it as a constant.
 * In each tile the bevelled background goes down first and the arrow on top of it. The first
 * request builds the picture; later ones return the same object.
 */
#include "slider_tiles.h"

#include <cstdlib>

namespace {

enum class Arrow { Left, Right, Up, Down };

constexpr uint32_t Grey(uint32_t level) { return level | level << 8 | level << 16; }

// The order of the tests settles the two corners where a light and a dark edge meet: in a 10 x 14
// tile, (9, 0) and (0, 13) are 83 in both looks. The inner ring and the face do not depend on
// pressed.
uint32_t BevelLevel(int x, int y, int w, int h, bool pressed) {
  const bool topLeftOuter = x == 0 || y == 0;
  const bool bottomRightOuter = x == w - 1 || y == h - 1;
  if (pressed) {
    if (topLeftOuter) return 83;
    if (bottomRightOuter) return 240;
  } else {
    if (bottomRightOuter) return 83;
    if (topLeftOuter) return 240;
  }
  if (x == w - 2 || y == h - 2) return 128;
  if (x == 1 || y == 1) return 255;
  return 176;
}

// A triangle 7 pixels across and 4 along, measured from its base (a = 0) to its one-pixel
// tip (a = 3); the pixel just beyond each slanted edge is softened.
void DrawArrow(Surface& tiles, int ox, int oy, Arrow arrow) {
  const auto put = [&](int a, int d, uint32_t level) {
    int x = 0, y = 0;
    switch (arrow) {
      case Arrow::Left:
        x = 6 - a, y = 6 + d;
        break;
      case Arrow::Right:
        x = 3 + a, y = 6 + d;
        break;
      case Arrow::Up:
        x = 6 + d, y = 8 - a;
        break;
      case Arrow::Down:
        x = 6 + d, y = 5 + a;
        break;
    }
    tiles.SetPixel(ox + x, oy + y, Grey(level));
  };
  for (int d = -3; d <= 3; ++d) {
    const int reach = 3 - std::abs(d);
    for (int a = 0; a <= reach; ++a) put(a, d, 0);
    // Row d = 1 is black for a = 0..2 and softened at a = 3; the middle row is left out so that
    // the tip stays sharp.
    if (d != 0) put(reach + 1, d, 130);
  }
}

void DrawTile(Surface& tiles, int ox, int oy, int w, int h, bool pressed, Arrow arrow) {
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x)
      tiles.SetPixel(ox + x, oy + y, Grey(BevelLevel(x, y, w, h, pressed)));
  }
  DrawArrow(tiles, ox, oy, arrow);
}

Surface MakeArrowTiles() {
  Surface tiles(48, 28, Grey(176));
  struct Place {
    int x, w;
    Arrow arrow;
  };
  for (const Place& p : {Place{0, 10, Arrow::Left}, Place{10, 10, Arrow::Right},
                         Place{20, 14, Arrow::Up}, Place{34, 14, Arrow::Down}}) {
    DrawTile(tiles, p.x, 0, p.w, 14, false, p.arrow);
    DrawTile(tiles, p.x, 14, p.w, 14, true, p.arrow);
  }
  return tiles;
}

}  // namespace

const Surface& ArrowTiles() {
  static const Surface tiles = MakeArrowTiles();
  return tiles;
}
