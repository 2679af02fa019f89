/*
 * Drives a slider model through property loading, setters and mouse calls, and compares its value,
 * press state, label, saved bag and recorded notifications with fixed numbers. The usual path is a
 * property bag, a recorder built around the model, a clearing of what was recorded, one call, then
 * the checks. Unless a test gives a size, the control is 143 pixels wide, with a bar of 123 pixels
 * from x = 10 to x = 133 and an end zone on either side. A position becomes a value as (x - 10)
 * divided by the pixels per unit, rounded, plus the minimum, so the expected values depend on both
 * width and range.
 */
#include "slider_model.h"

#include <gtest/gtest.h>

#include "slider_test_support.h"
#include "slider_tiles.h"

namespace {

// The main window's look: scheme 0 in grey, sunken, buttons on, no label, standard thumb.
PropertyBag MainLook(int32_t min, int32_t max, int32_t value, int32_t bigChange = 1) {
  // The sunken look and the buttons have no key here: they come from the load defaults, 2 for the
  // appearance and -1 for the buttons. Changing those defaults therefore changes what these tests
  // run on. The big step is 1 instead of the default 5, so a press beside the thumb moves one unit
  // unless a test passes more.
  return BagOf({{"colourscheme", 0},
                {"barbackcolor", 0x808080},
                {"barshowvalues", 0},
                {"barcontrol", 0},
                {"barbchange", bigChange},
                {"barminvalue", min},
                {"barmaxvalue", max},
                {"barvalue", value}});
}

// Compares one 10 by 14 button cell with the tile sheet, where the left arrow starts at column 0
// and the right one at column 10, released at row 0 and pressed at row 14. dx is 0 for the left
// button and 133 for the right. All 14 rows are compared, so the surface must be at least that
// high.
bool ButtonShows(const Surface& s, int dx, int tileX, int tileY) {
  for (int y = 0; y < 14; ++y) {
    for (int x = 0; x < 10; ++x) {
      if (s.Pixel(dx + x, y) != ArrowTiles().Pixel(tileX + x, tileY + y)) return false;
    }
  }
  return true;
}

}  // namespace

// The steps run in sequence on one slider, so each previous value is the clamped result of the
// step before: 15 is stored as 10, and the next step expects 10, not 15.
struct AssignStep {
  int32_t assign;
  int32_t value;
  int16_t previous;
};

TEST(SliderAssignment, ClampsToTheRangeAndAlwaysRaisesClick) {
  RecordedSlider s(MainLook(1, 10, 4));
  const AssignStep steps[] = {{15, 10, 4}, {-3, 1, 10}, {1, 1, 1}, {7, 7, 1}};
  int expectedClicks = 0;
  for (const AssignStep& step : steps) {
    // Clearing inside the loop makes the counts below belong to a single assignment. The third
    // step assigns 1 over 1 and must still give a click and both reports.
    s.ClearRecords();
    s.model.SetBarCurrentValue(step.assign);
    ++expectedClicks;
    EXPECT_EQ(s.model.BarCurrentValue(), step.value) << "assign " << step.assign;
    EXPECT_EQ(s.model.BarPreviousValue(), step.previous) << "assign " << step.assign;
    EXPECT_EQ(s.clicks, 1);
    EXPECT_EQ(s.reports, QStringList({"BarPreValue", "BarValue"}));
    EXPECT_GE(s.refreshes, 1);
  }
}

TEST(SliderAssignment, ClickComesAfterTheValueIsStored) {
  RecordedSlider s(MainLook(1, 10, 4));
  int32_t seen = 0;
  // The handler reads the model from inside the click. If the click were raised before the store,
  // it would see the old 4.
  s.model.OnClick = [&] { seen = s.model.BarCurrentValue(); };
  s.model.SetBarCurrentValue(6);
  EXPECT_EQ(seen, 6);
}

TEST(SliderAssignment, InvertedRangeLetsTheMinimumWin) {
  RecordedSlider s(MainLook(8, 3, 5));
  // 5 breaks both limits, being below 8 and above 3. The minimum decides and the result is not
  // checked against the maximum again. 20 breaks only the maximum, so it becomes 3.
  s.model.SetBarCurrentValue(5);
  EXPECT_EQ(s.model.BarCurrentValue(), 8);
  s.model.SetBarCurrentValue(20);
  EXPECT_EQ(s.model.BarCurrentValue(), 3);
}

TEST(SliderRange, LoweringTheMaximumBelowTheValueAssignsItOnce) {
  RecordedSlider s(MainLook(1, 10, 8));
  s.ClearRecords();
  // Moving a limit past the value goes through a normal assignment: 8 becomes 5, the old 8 is kept
  // as the previous value, and the limit is reported before the value.
  s.model.SetBarCVMax(5);
  EXPECT_EQ(s.model.BarCurrentValue(), 5);
  EXPECT_EQ(s.model.BarPreviousValue(), 8);
  EXPECT_EQ(s.clicks, 1);
  EXPECT_EQ(s.reports, QStringList({"BarMaxValue", "BarPreValue", "BarValue"}));

  s.ClearRecords();
  // With 5 already inside 1..20 there is no assignment, so the new limit is reported without a
  // click or a refresh.
  s.model.SetBarCVMax(20);
  EXPECT_EQ(s.clicks, 0);
  EXPECT_EQ(s.refreshes, 0);
  EXPECT_EQ(s.reports, QStringList({"BarMaxValue"}));
}

TEST(SliderRange, RaisingTheMinimumAboveTheValueAssignsIt) {
  RecordedSlider s(MainLook(1, 10, 3));
  s.ClearRecords();
  // The mirror case: 3 lies below the new minimum and is raised to 5. Moving the minimum down to 2
  // afterwards leaves 5 in range and raises no click.
  s.model.SetBarCVMin(5);
  EXPECT_EQ(s.model.BarCurrentValue(), 5);
  EXPECT_EQ(s.clicks, 1);
  s.ClearRecords();
  s.model.SetBarCVMin(2);
  EXPECT_EQ(s.clicks, 0);
}

TEST(SliderRange, LimitsAreHeldInSixteenBits) {
  RecordedSlider s(MainLook(0, 10, 0));
  // Limits wrap to the low 16 bits, signed, instead of saturating: 70000 - 65536 = 4464, and
  // -70000 + 65536 = -4464. The value 0 stays within both, so no clamping interferes.
  s.model.SetBarCVMax(70000);
  s.model.SetBarCVMin(-70000);
  EXPECT_EQ(s.model.BarCVMax(), 4464);
  EXPECT_EQ(s.model.BarCVMin(), -4464);
}

// x is fractional because a press can fall between pixels, as in the 9.5 case. A press state of 1
// or 2 marks the left or right end zone, and 0 means that neither is held down.
struct PressCase {
  const char* name;
  int button;
  double x;
  int32_t value;
  uint8_t pressState;
  int clicks;
};

class SliderPress : public ::testing::TestWithParam<PressCase> {};

// Range 0..100 at 50 with a big step of 3 on a bar of 123 pixels: the thumb is at 72 and
// one unit is 1.23 pixels.
TEST_P(SliderPress, ZoneDecidesBetweenStepJumpAndNothing) {
  const PressCase& c = GetParam();
  RecordedSlider s(MainLook(0, 100, 50, 3));
  // The cases below are written as distances from this thumb position, so a different rounding of
  // 10 + 50 * 1.23 = 71.5 must stop the test here.
  ASSERT_EQ(s.model.ThumbX(), 72);
  s.ClearRecords();
  s.model.MouseDown(c.button, c.x);
  EXPECT_EQ(s.model.BarCurrentValue(), c.value);
  EXPECT_EQ(s.model.PressState(), c.pressState);
  EXPECT_EQ(s.clicks, c.clicks);
  // Holds for the presses on the bar's edges too: they change no value and raise no click, yet
  // still refresh.
  EXPECT_GE(s.refreshes, 1);
}

// Six or more pixels from the thumb, a left press steps by 3. At five pixels it takes the value
// under the pointer: (77 - 10) / 1.23 = 54.5 gives 54, and (67 - 10) / 1.23 = 46.3 gives 46. The
// right button jumps anywhere between the ends, so 100 gives 90 / 1.23 = 73. The end zones lie
// strictly outside 10..133, which leaves exactly 10 and 133 without effect.
INSTANTIATE_TEST_SUITE_P(Zones, SliderPress,
                         ::testing::Values(PressCase{"SevenRightStepsUp", 1, 79, 53, 0, 1},
                                           PressCase{"SevenLeftStepsDown", 1, 65, 47, 0, 1},
                                           PressCase{"SixRightStepsUp", 1, 78, 53, 0, 1},
                                           PressCase{"SixLeftStepsDown", 1, 66, 47, 0, 1},
                                           PressCase{"FiveRightSetsValueUnder", 1, 77, 54, 0, 1},
                                           PressCase{"FiveLeftSetsValueUnder", 1, 67, 46, 0, 1},
                                           PressCase{"BothButtonsBesideThumbStep", 3, 100, 53, 0,
                                                     1},
                                           PressCase{"RightButtonJumps", 2, 100, 73, 0, 1},
                                           PressCase{"LeftEndStepsDown", 1, 5, 47, 1, 1},
                                           PressCase{"LeftEndWithRightButton", 2, 9.5, 47, 1, 1},
                                           PressCase{"RightEndStepsUp", 1, 140, 53, 2, 1},
                                           PressCase{"OnLeftEdgeNothing", 1, 10, 50, 0, 0},
                                           PressCase{"OnRightEdgeNothing", 1, 133, 50, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain test can share the name of the parameterized suite because GoogleTest registers the
// latter under its prefix, as Zones/SliderPress.
TEST(SliderPress, EndZonesStepWithoutButtonsPainted) {
  PropertyBag bag = MainLook(0, 100, 50, 3);
  bag.Set("buttonsareon", 0);
  RecordedSlider s(bag);
  s.model.MouseDown(slider::kLeftButton, 3);
  EXPECT_EQ(s.model.BarCurrentValue(), 47);
  s.model.MouseDown(slider::kLeftButton, 139);
  EXPECT_EQ(s.model.BarCurrentValue(), 50);
}

TEST(SliderPress, LeftArrowAtTheMinimumStillClicksAndShowsPressedUntilRelease) {
  RecordedSlider s(MainLook(1, 10, 1));
  s.ClearRecords();
  // The step asks for 0, which is clamped back to 1. The click and the pressed picture depend on
  // the press itself, not on a changed value.
  s.model.MouseDown(slider::kLeftButton, 5);
  EXPECT_EQ(s.model.BarCurrentValue(), 1);
  EXPECT_EQ(s.clicks, 1);
  EXPECT_TRUE(ButtonShows(s.model.BarSurface(), 0, 0, 14));
  EXPECT_TRUE(ButtonShows(s.model.BarSurface(), 133, 10, 0));

  s.model.MouseUp(slider::kLeftButton, 5);
  EXPECT_EQ(s.model.PressState(), 0);
  EXPECT_TRUE(ButtonShows(s.model.BarSurface(), 0, 0, 0));
}

TEST(SliderPress, RightArrowShowsPressed) {
  RecordedSlider s(MainLook(1, 10, 1));
  s.model.MouseDown(slider::kLeftButton, 137);
  EXPECT_TRUE(ButtonShows(s.model.BarSurface(), 133, 10, 14));
  EXPECT_TRUE(ButtonShows(s.model.BarSurface(), 0, 0, 0));
}

TEST(SliderDrag, StartsOnTheFirstMoveOverTheThumbAndFollowsWithinTheBar) {
  RecordedSlider s(MainLook(0, 100, 50, 3));
  s.model.MouseMove(slider::kLeftButton, 100);  // off the thumb: no drag
  EXPECT_EQ(s.model.BarCurrentValue(), 50);
  EXPECT_EQ(s.clicks, 0);

  // 74 is two pixels from the thumb at 72, so this move starts the drag and already assigns: (74 -
  // 10) / 1.23 = 52.03 gives 52. Likewise 120 gives 110 / 1.23 = 89.
  s.model.MouseMove(slider::kLeftButton, 74);
  EXPECT_EQ(s.model.PressState(), 3);
  EXPECT_EQ(s.model.BarCurrentValue(), 52);
  s.model.MouseMove(slider::kLeftButton, 120);
  EXPECT_EQ(s.model.BarCurrentValue(), 89);
  s.model.MouseMove(slider::kLeftButton, 135);  // past the bar: ignored, no snap
  EXPECT_EQ(s.model.BarCurrentValue(), 89);
  // The last bar column counts as inside for a drag, although a press there does nothing. It gives
  // 123 / 1.23 = 100 and the third click.
  s.model.MouseMove(slider::kLeftButton, 133);
  EXPECT_EQ(s.model.BarCurrentValue(), 100);
  EXPECT_EQ(s.clicks, 3);

  s.model.MouseUp(slider::kLeftButton, 133);
  EXPECT_EQ(s.model.PressState(), 0);
  // The release ended the drag, and 60 is far from the thumb, now at 133, so the held button does
  // not start a new one.
  s.model.MouseMove(slider::kLeftButton, 60);
  EXPECT_EQ(s.model.BarCurrentValue(), 100);
}

TEST(SliderDrag, RightButtonJumpsAndFollows) {
  RecordedSlider s(MainLook(0, 100, 50, 3));
  // The right button needs no grip on the thumb: 30 gives 20 / 1.23 = 16 and 40 gives 30 / 1.23 =
  // 24. A move to 5 is left of the bar and keeps 24.
  s.model.MouseDown(slider::kRightButton, 30);
  EXPECT_EQ(s.model.BarCurrentValue(), 16);
  s.model.MouseMove(slider::kRightButton, 40);
  EXPECT_EQ(s.model.BarCurrentValue(), 24);
  s.model.MouseMove(slider::kRightButton, 5);
  EXPECT_EQ(s.model.BarCurrentValue(), 24);
}

TEST(SliderLabel, PressesAndHeldMovesAreForwardedAtTheLabelsPlace) {
  PropertyBag bag = MainLook(0, 100, 50, 3);
  bag.Set("barshowvalues", 1);
  RecordedSlider s(bag);
  ASSERT_EQ(s.model.Label().leftPx, 26);  // the thumb at 72 is right of the centre, 71.5
  // Label positions are in units of 15 to the pixel, while the control's own mouse calls take
  // pixels. The label's left edge is added first: 26 + 150 / 15 = 36, and 26 / 1.23 = 21.
  s.model.LabelMouseDown(slider::kRightButton, 150);  // 10 pixels into the label: x = 36
  EXPECT_EQ(s.model.BarCurrentValue(), 21);

  // Pressing exactly on the thumb starts a drag without moving the value. The label has changed
  // sides by now, so the same label position means another place on the bar.
  s.model.MouseMove(slider::kLeftButton, s.model.ThumbX());
  ASSERT_EQ(s.model.PressState(), 3);
  ASSERT_EQ(s.model.Label().leftPx, 44);  // the thumb at 36, label to its right
  s.ClearRecords();
  s.model.LabelMouseMove(0, 150);  // no button held: not forwarded
  EXPECT_EQ(s.clicks, 0);
  s.model.LabelMouseMove(slider::kLeftButton, 0);  // the drag follows to x = 44
  EXPECT_EQ(s.clicks, 1);
  EXPECT_EQ(s.model.BarCurrentValue(), 28);
}

TEST(SliderFilledBar, IgnoresTheMouseAndSwitchesTheButtonsOff) {
  PropertyBag bag = MainLook(1, 10, 5);
  bag.Set("barcontrol", 2);
  RecordedSlider s(bag);
  // Loading a filled bar turns the buttons off silently, without a report. The saved bag must
  // still hold the 0, because a missing key would load as -1.
  EXPECT_EQ(s.model.BarShowButtons(), 0);
  EXPECT_FALSE(s.reports.contains("ButtonsAreOn"));
  s.model.MouseDown(slider::kLeftButton, 5);
  s.model.MouseMove(slider::kRightButton, 50);
  s.model.MouseUp(slider::kLeftButton, 5);
  EXPECT_EQ(s.clicks, 0);
  EXPECT_EQ(s.model.BarCurrentValue(), 5);

  PropertyBag saved;
  s.model.SaveProperties(saved);
  EXPECT_TRUE(saved.Contains("ButtonsAreOn"));
  EXPECT_EQ(saved.ReadInt32("ButtonsAreOn", -1), 0);
}

TEST(SliderResize, NarrowControlWorksWithAnExtentOf25) {
  // A width of 15 has no room for the two ends and is replaced by 25, which leaves a bar of 5
  // pixels. A press at 20 is then beyond the bar's end at 15 and steps up by one.
  RecordedSlider s(MainLook(1, 10, 5), 15, 13);
  EXPECT_EQ(s.model.Extent(), 25);
  EXPECT_EQ(s.model.BarLength(), 5);
  EXPECT_EQ(s.model.BarSurface().Width(), 25);
  EXPECT_EQ(s.model.BarSurface().Height(), 13);
  s.model.MouseDown(slider::kLeftButton, 20);
  EXPECT_EQ(s.model.BarCurrentValue(), 6);
}

TEST(SliderResize, ZeroLengthBarPaintsWithoutFailing) {
  RecordedSlider s(MainLook(1, 10, 5), 20, 13);
  EXPECT_EQ(s.model.BarLength(), 0);
  // The ramp scheme and the thumb both work with the bar's length, here 0. The thumb stays at 10 +
  // 6 * 0 = 10.
  s.model.SetBarStyle(1);
  s.model.SetBarCurrentValue(7);
  EXPECT_EQ(s.model.ThumbX(), 10);
}

TEST(SliderCreated, WithoutABagEverythingIsZeroAndTheMouseIsIgnored) {
  FixedRandomSource random({0.5});
  SliderModel model(random);
  int clicks = 0;
  model.OnClick = [&clicks] { ++clicks; };
  model.Resize(143, 13);
  EXPECT_EQ(model.BarCVMin(), 0);
  EXPECT_EQ(model.BarCVMax(), 0);
  EXPECT_EQ(model.BarStyle(), 0);
  EXPECT_EQ(model.BarShowButtons(), 0);
  EXPECT_EQ(model.BarBigChange(), 0);
  EXPECT_FALSE(model.Label().visible);
  // Without a loaded bag the model holds zeros, not the load defaults, and neither button nor a
  // held move may raise a click.
  model.MouseDown(slider::kLeftButton, 5);
  model.MouseDown(slider::kRightButton, 50);
  model.MouseMove(slider::kRightButton, 60);
  EXPECT_EQ(clicks, 0);
}

TEST(SliderLoad, StoresStraightIntoThePropertiesWithoutSideEffects) {
  FixedRandomSource random({0.5});
  SliderModel model(random);
  int events = 0;
  model.OnClick = [&events] { ++events; };
  model.OnReport = [&events](const QString&) { ++events; };
  model.OnRefresh = [&events] { ++events; };
  // 50 stays above the maximum of 10, since loading does no clamping, and scheme 2 draws no random
  // colour as its setter would. The odd spelling of the first key shows that keys match regardless
  // of case.
  model.LoadProperties(BagOf({{"BARVALUE", 50}, {"barmaxvalue", 10}, {"colourscheme", 2}}));
  EXPECT_EQ(model.BarCurrentValue(), 50);
  EXPECT_EQ(model.BarCVMax(), 10);
  EXPECT_EQ(model.BarCustomColor(), 0xE0E0E0);
  EXPECT_EQ(events, 0);
}

TEST(SliderLoad, MissingKeysTakeTheDefaults) {
  FixedRandomSource random({0.5});
  SliderModel model(random);
  model.LoadProperties(PropertyBag());
  EXPECT_EQ(model.BarStyle(), 2);
  EXPECT_EQ(model.BarCurrentValue(), 0);
  EXPECT_EQ(model.BarCVMax(), 32767);
  EXPECT_EQ(model.BarCVMin(), 0);
  EXPECT_EQ(model.BarAppearance(), 2);
  EXPECT_EQ(model.BarSmallChange(), 1);
  EXPECT_EQ(model.BarBigChange(), 5);
  EXPECT_EQ(model.BarPreviousValue(), 0);
  EXPECT_EQ(model.BarShowButtons(), -1);
  EXPECT_EQ(model.BarCustomColor(), 0xE0E0E0);
  EXPECT_EQ(model.BarReverseShade(), 0);
  EXPECT_EQ(model.BarShowValue(), 1);
  EXPECT_EQ(model.BarSlider(), 1);
}

TEST(SliderSave, WritesOnlyNonDefaultsInTheFixedOrderAndWidths) {
  FixedRandomSource random({0.5});
  SliderModel model(random);
  model.LoadProperties(PropertyBag());
  PropertyBag defaults;
  model.SaveProperties(defaults);
  EXPECT_TRUE(defaults.Keys().isEmpty());

  // The keys are listed in the exact reverse of the saving order, so the check below cannot pass
  // by copying the order of the loaded bag.
  const PropertyBag all = BagOf({{"BarControl", 0},
                                 {"BarShowValues", 0},
                                 {"ShadingDirection", 1},
                                 {"BarBackColor", 0x808080},
                                 {"ButtonsAreOn", 1},
                                 {"BarPreValue", 3},
                                 {"BarBChange", 1},
                                 {"BarSChange", 2},
                                 {"Bar3D", 1},
                                 {"BarMinValue", 0x10001},
                                 {"BarMaxValue", 0x12345},
                                 {"BarValue", 100000},
                                 {"ColourScheme", 7}});
  model.LoadProperties(all);
  PropertyBag saved;
  model.SaveProperties(saved);
  EXPECT_EQ(saved.Keys(),
            QStringList({"ColourScheme", "BarValue", "BarMaxValue", "BarMinValue", "Bar3D",
                         "BarSChange", "BarBChange", "BarPreValue", "ButtonsAreOn", "BarBackColor",
                         "ShadingDirection", "BarShowValues", "BarControl"}));
  EXPECT_EQ(saved.ReadInt32("BarValue", 0), 100000);
  // The limits keep their low 16 bits, so 0x12345 becomes 0x2345 and 0x10001 becomes 1, while the
  // value is held in full. Buttons set to 1 are written because the default is -1.
  EXPECT_EQ(saved.ReadInt32("BarMaxValue", 0), 0x2345);
  EXPECT_EQ(saved.ReadInt32("BarMinValue", 0), 1);
  EXPECT_EQ(saved.ReadInt32("ButtonsAreOn", 0), 1);
}

TEST(SliderSave, MainWindowSlidersRoundTrip) {
  RecordedSlider s(MainLook(2, 10, 2));
  PropertyBag saved;
  s.model.SaveProperties(saved);
  EXPECT_EQ(saved.Keys(),
            QStringList({"ColourScheme", "BarValue", "BarMaxValue", "BarMinValue", "BarBChange",
                         "BarBackColor", "BarShowValues", "BarControl"}));
}

TEST(SliderStyle, SchemeTwoTakesARandomCustomColor) {
  RecordedSlider s(MainLook(1, 10, 5));
  s.ClearRecords();
  // Setting scheme 2 replaces the custom colour and reports it after the scheme. Scheme 1
  // afterwards keeps that colour and reports itself alone.
  s.model.SetBarStyle(2);
  EXPECT_EQ(s.model.BarCustomColor(), 8388608);  // nearest(0.5 * 16777215), halves to even
  EXPECT_EQ(s.reports, QStringList({"ColourScheme", "BarBackColor"}));
  s.ClearRecords();
  s.model.SetBarStyle(1);
  EXPECT_EQ(s.model.BarCustomColor(), 8388608);
  EXPECT_EQ(s.reports, QStringList({"ColourScheme"}));
}

TEST(SliderStyle, RefusedCustomColorChangesNothing) {
  RecordedSlider s(MainLook(1, 10, 5));
  s.ClearRecords();
  // Colours must fit in 24 bits: this is one above the largest, and -1 is below the smallest. A
  // refusal gives neither a report nor a refresh.
  s.model.SetBarCustomColor(0x1000000);
  s.model.SetBarCustomColor(-1);
  EXPECT_EQ(s.model.BarCustomColor(), 0x808080);
  EXPECT_TRUE(s.reports.isEmpty());
  EXPECT_EQ(s.refreshes, 0);
}

TEST(SliderStyle, OnlyShowValueOneLeavesTheLabelVisible) {
  RecordedSlider s(MainLook(1, 10, 5));
  s.model.SetBarShowValue(2);
  EXPECT_FALSE(s.model.Label().visible);
  s.model.SetBarShowValue(1);
  EXPECT_TRUE(s.model.Label().visible);
  EXPECT_EQ(s.model.Label().text, "5");
}

TEST(SliderAutoCalc, SetsTheMaximumThenTheShareOfIt) {
  RecordedSlider s(BagOf({}));
  s.ClearRecords();
  // The maximum drops from the default 32767 to 10, and 33 percent of it, 3.3, is stored as 3. The
  // value 0 is inside the new range, so the click comes from the assignment alone.
  s.model.AutoCalcPercentage(33, 10);
  EXPECT_EQ(s.model.BarCVMax(), 10);
  EXPECT_EQ(s.model.BarCurrentValue(), 3);
  EXPECT_EQ(s.clicks, 1);
}
