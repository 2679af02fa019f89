/*
 * Checks the slider's painted picture pixel by pixel: background ramps, thumb shapes, border
 * lines, arrow tiles, and the label's colour and place. Each look is loaded from a property bag
 * into a recorded slider, which paints its surface; the tests then read single columns and compare
 * them with worked-out colours. Parts that would hide the one under test are switched off in the
 * bag. Later parts cover earlier ones, with the buttons on top of the thumb and the thumb on top
 * of the background. Surfaces start white, so white outside the bar shows that nothing was painted
 * there.
 */
#include "slider_painter.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "slider_test_support.h"
#include "slider_tiles.h"

namespace {

// Colours are stored with red in the lowest byte, then green, then blue, so 0x0000FF is red and
// 0xFF0000 is blue.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0;
constexpr uint32_t kGrey190 = 0xBEBEBE;
constexpr uint32_t kGrey140 = 0x8C8C8C;
constexpr uint32_t kLight230 = 0xE6E6E6;
constexpr uint32_t kCustomGrey = 0x808080;
constexpr int kMidRow = 6;

// Only the background: flat, no thumb, no buttons, no label, on a fresh white surface.
PropertyBag BackgroundOnly(int32_t scheme, int32_t reverse, int32_t custom = kCustomGrey) {
  // The value 9 for the thumb style matches no thumb, and appearance 0 removes the border, so each
  // pixel between the bar's ends comes from the background step alone.
  return BagOf({{"colourscheme", scheme},
                {"shadingdirection", reverse},
                {"barbackcolor", custom},
                {"bar3d", 0},
                {"buttonsareon", 0},
                {"barshowvalues", 0},
                {"barcontrol", 9},
                {"barminvalue", 1},
                {"barmaxvalue", 10},
                {"barvalue", 1}});
}

// Solid grey background so that a thumb stands out; flat unless told.
PropertyBag ThumbLook(int32_t thumb, int32_t value, int32_t appearance = 0) {
  // Scheme 0 is one solid colour, so a column that is not grey must come from the thumb, the
  // border or a part a test switches on. With the range 1..10 on 123 pixels, one unit is 13.67
  // pixels and value 5 puts the thumb at 10 + 4 * 13.67 = 64.7, rounded to 65.
  return BagOf({{"colourscheme", 0},
                {"barbackcolor", kCustomGrey},
                {"bar3d", appearance},
                {"buttonsareon", 0},
                {"barshowvalues", 0},
                {"barcontrol", thumb},
                {"barminvalue", 1},
                {"barmaxvalue", 10},
                {"barvalue", value}});
}

// Takes signed 64-bit colours because reading outside a surface gives -1, which then shows up as a
// mismatch instead of passing for a colour.
void ExpectColumns(const Surface& s, int y, const std::vector<std::pair<int, int64_t>>& columns) {
  for (const auto& [x, colour] : columns) {
    EXPECT_EQ(Hex(s.Pixel(x, y)), Hex(colour)) << "column " << x << " row " << y;
  }
}

}  // namespace

struct CoverageCase {
  const char* name;
  int barLength;
  int32_t scheme;
  std::vector<std::pair<int, int64_t>> columns;  // x and the colour expected there
};

class SliderBackground : public ::testing::TestWithParam<CoverageCase> {};

TEST_P(SliderBackground, SegmentsMeetWithoutGapsOrSpill) {
  const CoverageCase& c = GetParam();
  // The 20 extra pixels are the two ends, so the bar covers columns 10 to barLength + 10, both
  // included.
  RecordedSlider s(BackgroundOnly(c.scheme, 0), c.barLength + 20);
  const Surface& surface = s.model.BarSurface();
  for (int x = 10; x <= c.barLength + 10; ++x) {
    // White works as the mark of a gap because the schemes used here, 3 and 7, contain no white.
    // Schemes 5 and 6 end in white and could not be checked this way.
    EXPECT_NE(surface.Pixel(x, kMidRow), kWhite) << "gap at " << x;
  }
  ExpectColumns(surface, kMidRow, c.columns);
}

// Each segment is painted from an outer end inwards, with k as the distance. For length 123 a half
// is 61.5, so k stops at 61 and the halves meet at 71 and 72: 61 * 255 / 61.5 = 253. For length
// 122 a half is exactly 61, and both sides reach full red on the same column. Even and odd lengths
// therefore take different paths to the same seamless bar.
INSTANTIATE_TEST_SUITE_P(
    HalfAndQuarterSchemes, SliderBackground,
    ::testing::Values(
        // Left half 10..71 ramps red, right half 133 down to 72 ramps green down.
        CoverageCase{"L123",
                     123,
                     3,
                     {{9, kWhite},
                      {10, Rgb(0, 0, 0)},
                      {71, Rgb(253, 0, 0)},
                      {72, Rgb(255, 2, 0)},
                      {133, Rgb(255, 255, 0)},
                      {134, kWhite}}},
        // k = 61 paints column 71 from both sides.
        CoverageCase{"L122",
                     122,
                     3,
                     {{70, Rgb(251, 0, 0)},
                      {71, Rgb(255, 0, 0)},
                      {72, Rgb(255, 4, 0)},
                      {132, Rgb(255, 255, 0)},
                      {133, kWhite}}},
        // Quarters 10..40, 130..100, 40..70 and 100..70; a step of 8.5 per column.
        CoverageCase{"Scheme7L120",
                     120,
                     7,
                     {{10, Rgb(255, 0, 0)},
                      {25, Rgb(255, 128, 0)},
                      {40, Rgb(255, 255, 0)},
                      {55, Rgb(128, 255, 128)},
                      {70, Rgb(0, 255, 255)},
                      {85, Rgb(128, 255, 128)},
                      {100, Rgb(255, 255, 0)},
                      {115, Rgb(255, 128, 0)},
                      {130, Rgb(255, 0, 0)},
                      {131, kWhite}}},
        CoverageCase{
            "Scheme7L122", 122, 7, {{10, Rgb(255, 0, 0)}, {132, Rgb(255, 0, 0)}, {133, kWhite}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SliderBackground, SchemeOneRampsTheRedChannelOfTheCustomColor) {
  for (const int32_t reverse : {0, 1}) {
    RecordedSlider s(BackgroundOnly(1, reverse, 0x0000FF));
    const Surface& surface = s.model.BarSurface();
    // The walk follows the ramp from its dark end, which is the right end when reversed, so one
    // rising check serves both directions.
    const int first = reverse == 0 ? 10 : 133;
    const int step = reverse == 0 ? 1 : -1;
    int64_t previousRed = -1;
    for (int k = 0; k <= 123; ++k) {
      const int64_t pixel = surface.Pixel(first + step * k, kMidRow);
      // Once green and blue are known to be zero, the whole pixel equals its red part and can be
      // compared as a number. A read outside the surface, -1, would fail here too.
      ASSERT_EQ(pixel & ~int64_t{0xFF}, 0) << "green or blue at k " << k;
      EXPECT_GE(pixel, previousRed) << "k " << k;
      previousRed = pixel;
    }
    EXPECT_EQ(surface.Pixel(first, kMidRow), 0) << "reverse " << reverse;
    EXPECT_EQ(surface.Pixel(first + step * 123, kMidRow), 255) << "reverse " << reverse;
  }
}

TEST(SliderBackground, FlatFillsEveryRowAndAnyBorderLeavesTopAndBottomRows) {
  for (const int height : {13, 14}) {
    PropertyBag flat = BackgroundOnly(0, 0);
    RecordedSlider f(flat, 143, height);
    EXPECT_EQ(f.model.BarSurface().Pixel(50, 0), kCustomGrey);
    EXPECT_EQ(f.model.BarSurface().Pixel(50, height - 1), kCustomGrey);
    PropertyBag bordered = flat;
    // Any appearance other than 0 moves the background in by one row at top and bottom to make
    // room for border lines. Since 7 draws no lines, those two rows stay white. Both an odd and an
    // even height are tried so that rounding cannot lose or add a row.
    bordered.Set("bar3d", 7);  // an unknown look: inset background, no border lines
    RecordedSlider b(bordered, 143, height);
    EXPECT_EQ(b.model.BarSurface().Pixel(50, 0), kWhite) << "height " << height;
    EXPECT_EQ(b.model.BarSurface().Pixel(50, 1), kCustomGrey);
    EXPECT_EQ(b.model.BarSurface().Pixel(50, height - 2), kCustomGrey);
    EXPECT_EQ(b.model.BarSurface().Pixel(50, height - 1), kWhite) << "height " << height;
  }
}

// Three stops fall on columns 10, 70 and 130, five on 10, 40, 70, 100 and 130. The length of 120
// divides evenly by two and four, so each stop lands on a whole column with an exact colour.
struct LookCase {
  int32_t scheme;
  int32_t reverse;
  std::vector<uint32_t> stops;  // evenly spaced from column 10 to column L + 10
};

class SliderSchemeLook : public ::testing::TestWithParam<LookCase> {};

// The colours each scheme shows from the left end to the right end.
TEST_P(SliderSchemeLook, RunsThroughItsColors) {
  const LookCase& c = GetParam();
  const int length = 120;
  RecordedSlider s(BackgroundOnly(c.scheme, c.reverse, 0x3060C0), length + 20);
  const int gaps = static_cast<int>(c.stops.size()) - 1;
  for (int i = 0; i <= gaps; ++i) {
    const int x = 10 + length * i / gaps;
    EXPECT_EQ(Hex(s.model.BarSurface().Pixel(x, kMidRow)), Hex(c.stops[static_cast<size_t>(i)]))
        << "column " << x;
  }
}

namespace {
// The three channels of the custom colour are even numbers, so half of it, 0x183060, is exact and
// needs no rounding rule.
constexpr uint32_t kCustom = 0x3060C0, kHalfCustom = 0x183060;
constexpr uint32_t kRed = 0x0000FF, kYellow = 0x00FFFF, kGreen = 0x00FF00, kBlue = 0xFF0000,
                   kCyan = 0xFFFF00;
}  // namespace

// Reversing swaps the order of the stops. Scheme 0 is solid and scheme 7 is symmetric, so both
// look alike in either direction. Scheme 2 shows the colour from the bag, not a random one,
// because loading does not go through the style setter.
INSTANTIATE_TEST_SUITE_P(AllSchemes, SliderSchemeLook,
                         ::testing::Values(LookCase{0, 0, {kCustom, kCustom, kCustom}},
                                           LookCase{0, 1, {kCustom, kCustom, kCustom}},
                                           LookCase{1, 0, {kBlack, kHalfCustom, kCustom}},
                                           LookCase{1, 1, {kCustom, kHalfCustom, kBlack}},
                                           LookCase{2, 0, {kBlack, kHalfCustom, kCustom}},
                                           LookCase{2, 1, {kCustom, kHalfCustom, kBlack}},
                                           LookCase{3, 0, {kBlack, kRed, kYellow}},
                                           LookCase{3, 1, {kYellow, kRed, kBlack}},
                                           LookCase{4, 0, {kRed, kYellow, kGreen}},
                                           LookCase{4, 1, {kGreen, kYellow, kRed}},
                                           LookCase{5, 0, {kBlack, kBlue, kWhite}},
                                           LookCase{5, 1, {kWhite, kBlue, kBlack}},
                                           LookCase{6, 0, {kRed, kYellow, kWhite}},
                                           LookCase{6, 1, {kWhite, kYellow, kRed}},
                                           LookCase{7, 0, {kRed, kYellow, kCyan, kYellow, kRed}},
                                           LookCase{7, 1, {kRed, kYellow, kCyan, kYellow, kRed}}),
                         [](const auto& info) {
                           return "Scheme" + std::to_string(info.param.scheme) +
                                  (info.param.reverse == 0 ? "Normal" : "Reversed");
                         });

TEST(SliderBackground, StyleOutsideTheSchemesKeepsTheOldPicture) {
  RecordedSlider s(ThumbLook(0, 2));
  const int oldThumb = s.model.ThumbX();
  // No background is painted for style 9, so nothing wipes the thumb drawn for value 2 at column
  // 24. The new one for value 8 is added at column 106, and both stay visible.
  s.model.SetBarStyle(9);
  s.model.SetBarCurrentValue(8);
  ASSERT_NE(s.model.ThumbX(), oldThumb);
  EXPECT_EQ(s.model.BarSurface().Pixel(oldThumb, kMidRow), kGrey190);
  EXPECT_EQ(s.model.BarSurface().Pixel(s.model.ThumbX(), kMidRow), kGrey190);
}

// Eleven columns cover the thumb, which reaches four to either side of its centre, plus one beyond
// on each side to show that it stops there.
struct ThumbCase {
  const char* name;
  int32_t thumb;
  int32_t value;
  int16_t thumbX;
  std::vector<int64_t> columns;  // ThumbX - 5 .. ThumbX + 5
};

class SliderThumb : public ::testing::TestWithParam<ThumbCase> {};

TEST_P(SliderThumb, ColumnsAroundTheCentre) {
  const ThumbCase& c = GetParam();
  RecordedSlider s(ThumbLook(c.thumb, c.value));
  ASSERT_EQ(s.model.ThumbX(), c.thumbX);
  const Surface& surface = s.model.BarSurface();
  // The surface is 14 rows high and the thumb covers rows 1 to 12, so its first, middle and last
  // rows are read and must look the same.
  for (const int row : {1, kMidRow, 12}) {
    for (int offset = -5; offset <= 5; ++offset) {
      const int x = c.thumbX + offset;
      EXPECT_EQ(Hex(surface.Pixel(x, row)), Hex(c.columns[static_cast<size_t>(offset + 5)]))
          << "column " << x << " row " << row << "\n"
          << RowText(surface, row, c.thumbX - 5, c.thumbX + 5);
    }
  }
  // The thumb leaves the outer rows to the background.
  EXPECT_EQ(surface.Pixel(c.thumbX, 0), kCustomGrey);
  EXPECT_EQ(surface.Pixel(c.thumbX, 13), kCustomGrey);
}

namespace {
// One letter per column lets the expected thumbs below be read as pictures: grey background, white
// highlight, thumb face, black shadow and the darker fill of the filled bar.
constexpr uint32_t G = kCustomGrey, W = kWhite, T = kGrey190, B = kBlack, F = kGrey140;
}  // namespace

// The standard thumb is two highlight columns, five face columns and two shadow columns. At either
// end the part outside columns 10 to 133 is cut off, so the white there is the untouched surface,
// not highlight. The split thumb leaves its centre column to the background. The filled bar has a
// highlight and a black line at the value, with the fill running on to the right.
INSTANTIATE_TEST_SUITE_P(
    Styles, SliderThumb,
    ::testing::Values(ThumbCase{"StandardMiddle", 0, 5, 65, {G, W, W, T, T, T, T, T, B, B, G}},
                      ThumbCase{"SplitMiddle", 1, 5, 65, {G, W, T, T, B, G, W, T, T, B, G}},
                      ThumbCase{"StandardAtLeftEnd", 0, 1, 10, {W, W, W, W, W, T, T, T, B, B, G}},
                      ThumbCase{
                          "StandardAtRightEnd", 0, 10, 133, {G, W, W, T, T, T, W, W, W, W, W}},
                      ThumbCase{"FilledAtLeftEnd", 2, 1, 10, {W, W, W, W, W, B, F, F, F, F, F}},
                      ThumbCase{"FilledMiddle", 2, 5, 65, {G, G, G, G, W, B, F, F, F, F, F}},
                      ThumbCase{"NoThumb", 3, 5, 65, {G, G, G, G, G, G, G, G, G, G, G}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SliderThumb, ReversedFilledBarFillsFromTheLeftEnd) {
  PropertyBag bag = ThumbLook(2, 5);
  bag.Set("shadingdirection", 1);
  RecordedSlider s(bag);
  // Value 5 is at column 65. The black line stays there and the fill changes sides: it now runs
  // from column 10 to 63, and column 66 is plain background again.
  ExpectColumns(s.model.BarSurface(), kMidRow,
                {{10, kGrey140}, {63, kGrey140}, {64, kWhite}, {65, kBlack}, {66, kCustomGrey}});
}

TEST(SliderThumb, FilledBarAtTheLeftEndLeavesTheButtonCellAlone) {
  PropertyBag bag = ThumbLook(0, 1);
  bag.Set("buttonsareon", -1);
  RecordedSlider s(bag);
  // Switching to the filled bar turns the buttons off, but the button painted earlier remains on
  // the surface. With the thumb at column 10 its highlight would fall on column 9, inside that
  // button, and must be left out.
  s.model.SetBarSlider(2);
  EXPECT_EQ(s.model.BarShowButtons(), 0);
  EXPECT_EQ(s.model.BarSurface().Pixel(9, kMidRow), ArrowTiles().Pixel(9, kMidRow));
  EXPECT_EQ(s.model.BarSurface().Pixel(10, kMidRow), kBlack);
}

TEST(SliderThumb, RightButtonCoversTheCentreAtTheRightEnd) {
  PropertyBag bag = ThumbLook(0, 10);
  // The right button starts at column 133, which is also the bar's last column and the thumb's
  // centre at the maximum. The tile pixel must win there, so the buttons have to be painted after
  // the thumb. Column 132 is still thumb face.
  bag.Set("buttonsareon", 1);
  RecordedSlider s(bag);
  EXPECT_EQ(s.model.BarSurface().Pixel(133, kMidRow), ArrowTiles().Pixel(10, kMidRow));
  EXPECT_EQ(s.model.BarSurface().Pixel(132, kMidRow), kGrey190);
}

struct BorderCase {
  int32_t appearance;
  int height;
  int64_t top, bottom, left, right;
};

class SliderBorder : public ::testing::TestWithParam<BorderCase> {};

TEST_P(SliderBorder, LinesAroundTheBar) {
  const BorderCase& c = GetParam();
  RecordedSlider s(ThumbLook(3, 5, c.appearance), 143, c.height);
  const Surface& surface = s.model.BarSurface();
  const int bottomRow = c.height - 1;
  // The right line lies on column 134, one past the bar's last column, while the left line lies on
  // the bar's first column, 10. In the top row the right line owns its corner, so column 134 shows
  // the right colour and not the top one.
  ExpectColumns(surface, 0, {{10, c.left}, {11, c.top}, {134, c.right}, {135, kWhite}});
  // In the bottom row the bottom line owns column 10, although the left line runs down that column
  // in the rows above.
  ExpectColumns(surface, bottomRow, {{10, c.bottom}, {133, c.bottom}, {135, kWhite}});
  ExpectColumns(surface, kMidRow, {{10, c.left}, {11, kCustomGrey}, {134, c.right}});
}

// Look 1 is raised, with light top and left lines, and look 2 swaps the colours for a sunken bar.
// Height 13 checks that the bottom line follows the surface height. Without a border, column 134
// is outside the bar and stays white.
INSTANTIATE_TEST_SUITE_P(Looks, SliderBorder,
                         ::testing::Values(BorderCase{1, 14, kLight230, kBlack, kLight230, kBlack},
                                           BorderCase{2, 14, kBlack, kLight230, kBlack, kLight230},
                                           BorderCase{2, 13, kBlack, kLight230, kBlack, kLight230},
                                           BorderCase{0, 14, kCustomGrey, kCustomGrey, kCustomGrey,
                                                      kWhite}));

struct LabelColorCase {
  const char* name;
  int32_t background;
  uint32_t text;
};

class SliderLabelColor : public ::testing::TestWithParam<LabelColorCase> {};

TEST_P(SliderLabelColor, DarkTextOnlyOverALightRedOrGreenChannel) {
  PropertyBag bag = ThumbLook(0, 5, 2);
  bag.Set("barbackcolor", GetParam().background);
  bag.Set("barshowvalues", 1);
  RecordedSlider s(bag, 143, 13);
  EXPECT_TRUE(s.model.Label().visible);
  EXPECT_EQ(Hex(s.model.Label().color), Hex(GetParam().text));
}

// The text turns black when red or green is above 230, and blue has no say. The default 0xE0 is
// 224 and keeps white text, 0xF0 is 240 and needs black, and full blue still counts as dark.
INSTANTIATE_TEST_SUITE_P(Backgrounds, SliderLabelColor,
                         ::testing::Values(LabelColorCase{"Grey128", 0x808080, kWhite},
                                           LabelColorCase{"DefaultE0", 0xE0E0E0, kWhite},
                                           LabelColorCase{"Grey240", 0xF0F0F0, kBlack},
                                           LabelColorCase{"Blue", 0xFF0000, kWhite},
                                           LabelColorCase{"Yellow", 0x00FFFF, kBlack},
                                           LabelColorCase{"GreenOnly", 0x00E700, kBlack}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SliderLabelColor, ReadOutsideTheSurfaceCountsAsLight) {
  // All bits of -1 are set, so its red and green bytes read as 255 and count as light without a
  // special case. The last two checks fix the limit: 0xE7 is light, while 0xE6 in both channels is
  // not.
  EXPECT_TRUE(IsLightColor(-1));
  EXPECT_FALSE(IsLightColor(0xFF0000));
  EXPECT_TRUE(IsLightColor(0x0000E7));
  EXPECT_FALSE(IsLightColor(0xE6E6));
}

struct LabelPlaceCase {
  int32_t min, max, value;
  int leftPx;
  bool rightJustified;
  const char* text;
};

class SliderLabelPlace : public ::testing::TestWithParam<LabelPlaceCase> {};

TEST_P(SliderLabelPlace, BesideTheThumbOnTheSideWithRoom) {
  const LabelPlaceCase& c = GetParam();
  PropertyBag bag = ThumbLook(0, c.value);
  bag.Set("barminvalue", c.min);
  bag.Set("barmaxvalue", c.max);
  bag.Set("barshowvalues", 1);
  RecordedSlider s(bag);
  EXPECT_EQ(s.model.Label().leftPx, c.leftPx);
  EXPECT_EQ(s.model.Label().rightJustified, c.rightJustified);
  EXPECT_EQ(s.model.Label().text, c.text);
}

// Left of the centre at 71.5 the label starts 8 pixels right of the thumb: value 2 is at 24,
// giving 32. Right of it the label starts 46 pixels left of the thumb and is right-justified:
// value 9 is at 119, giving 73. For -10..10 a unit is 6.15 pixels, so -3 is at 10 + 7 * 6.15 = 53
// and the label at 61.
INSTANTIATE_TEST_SUITE_P(Sides, SliderLabelPlace,
                         ::testing::Values(LabelPlaceCase{1, 10, 2, 32, false, "2"},
                                           LabelPlaceCase{1, 10, 9, 73, true, "9"},
                                           LabelPlaceCase{-10, 10, -3, 61, false, "-3"}));

TEST(SliderEmptyRange, PaintsAllButTheThumbAndKeepsTheLastMeasurements) {
  PropertyBag bag = ThumbLook(0, 5, 2);
  bag.Set("barshowvalues", 1);
  bag.Set("buttonsareon", -1);
  RecordedSlider s(bag);
  // Taken while the range is still 1..10, to compare with after the range collapses. A range of no
  // width has no pixels per unit to compute, since that would divide by zero.
  const int16_t thumb = s.model.ThumbX();
  const float perUnit = s.model.PixelsPerUnit();
  s.model.SetBarCVMax(1);  // range 1..1: the value is pulled down to 1 and repainted
  ASSERT_EQ(s.model.BarCurrentValue(), 1);
  EXPECT_EQ(s.model.ThumbX(), thumb);
  EXPECT_EQ(s.model.PixelsPerUnit(), perUnit);
  const Surface& surface = s.model.BarSurface();
  // The old thumb column is background again, so the picture was repainted without a thumb. The
  // border and the left button are drawn as usual.
  EXPECT_EQ(surface.Pixel(thumb, kMidRow), kCustomGrey);
  EXPECT_EQ(surface.Pixel(11, kMidRow), kCustomGrey);
  EXPECT_EQ(surface.Pixel(50, 0), kBlack);
  EXPECT_EQ(surface.Pixel(3, 6), ArrowTiles().Pixel(3, 6));
  EXPECT_TRUE(s.model.Label().visible);
  // The label keeps its last text, like the measurements, although the value is now 1.
  EXPECT_EQ(s.model.Label().text, "5");
}

TEST(SliderEmptyRange, EveryStyleAndThumbPaintsWithoutFailing) {
  for (int32_t scheme = -1; scheme <= 8; ++scheme) {
    for (int32_t thumb = 0; thumb <= 3; ++thumb) {
      // Schemes -1 and 8 lie just outside the known ones. The remainder also gives -1 for scheme
      // -1, so a negative shading direction is covered as well. Width 20 leaves a bar of zero
      // length on top of the empty range 1..1, so both divisors are zero at once.
      PropertyBag bag = BackgroundOnly(scheme, scheme % 2);
      bag.Set("barcontrol", thumb);
      bag.Set("barmaxvalue", 1);
      RecordedSlider s(bag, 20, 13);
      s.model.SetBarCurrentValue(4);
      EXPECT_EQ(s.model.BarCurrentValue(), 1);
    }
  }
}

TEST(SliderTiles, BevelledGreyButtonsWithBlackTriangles) {
  const Surface& tiles = ArrowTiles();
  ASSERT_EQ(tiles.Width(), 48);
  ASSERT_EQ(tiles.Height(), 28);
  for (int y = 0; y < 28; ++y) {
    for (int x = 0; x < 48; ++x) {
      const int64_t p = tiles.Pixel(x, y);
      // Equal red, green and blue in each pixel keeps the whole sheet grey, so the checks below
      // can give single grey levels.
      ASSERT_EQ(p & 0xFF, (p >> 8) & 0xFF) << x << "," << y;
      ASSERT_EQ(p & 0xFF, (p >> 16) & 0xFF) << x << "," << y;
    }
  }
  // Tips: left arrow at column 3, right arrow at column 6, both on row 6; base rows 3..9.
  ExpectColumns(tiles, 6, {{2, 0xB0B0B0}, {3, kBlack}, {6, kBlack}, {7, 0xB0B0B0}});
  ExpectColumns(tiles, 6, {{12, 0xB0B0B0}, {13, kBlack}, {16, kBlack}, {17, 0xB0B0B0}});
  // Column 5 is a grey between the face and black, a softened slanted edge on the left arrow.
  // Column 14 is its mirror image on the right arrow, whose cell starts at column 10.
  ExpectColumns(tiles, 3, {{5, 0x828282}, {6, kBlack}, {13, kBlack}, {14, 0x828282}});
  // Rows 2 and 10 are plain face next to the bases, which limits the triangles to rows 3 to 9.
  ExpectColumns(tiles, 2, {{6, 0xB0B0B0}, {13, 0xB0B0B0}});
  ExpectColumns(tiles, 10, {{6, 0xB0B0B0}, {13, 0xB0B0B0}});
  // Released: light top and left, dark bottom and right; pressed swaps the outer ring only.
  ExpectColumns(tiles, 0, {{0, 0xF0F0F0}, {5, 0xF0F0F0}, {9, 0x535353}});
  ExpectColumns(tiles, 12, {{0, 0xF0F0F0}, {9, 0x535353}});
  ExpectColumns(tiles, 13, {{0, 0x535353}, {5, 0x535353}});
  // Row 14 is the top row of the pressed tile. Its column 9 is dark in both states: released it
  // belongs to the dark right side, pressed to the dark top.
  ExpectColumns(tiles, 14, {{0, 0x535353}, {5, 0x535353}, {9, 0x535353}});
  ExpectColumns(tiles, 27, {{5, 0xF0F0F0}, {9, 0xF0F0F0}});
  // Leaves out the one-pixel ring and compares the rest of both buttons with the tile 14 rows
  // below, so the arrow must not shift when pressed.
  for (int y = 1; y < 13; ++y) {
    for (int x = 1; x < 9; ++x) {
      for (const int tileX : {0, 10}) {
        ASSERT_EQ(tiles.Pixel(tileX + x, y), tiles.Pixel(tileX + x, y + 14)) << x << "," << y;
      }
    }
  }
}
