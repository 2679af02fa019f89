#include "property_bag.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "main_window_layout.h"
#include "saved_layout.h"

TEST(PropertyBag, KeysMatchWithoutRegardToCaseAndMissingKeysGiveTheDefault) {
  PropertyBag bag;
  bag.Set("BarMaxValue", 10);
  EXPECT_TRUE(bag.Contains("barmaxvalue"));
  EXPECT_EQ(bag.ReadInt32("BARMAXVALUE", 7), 10);
  EXPECT_EQ(bag.ReadInt32("BarMinValue", 7), 7);
  EXPECT_EQ(bag.ReadInt16("BarMinValue", -3), -3);
}

TEST(PropertyBag, SixteenBitReadsKeepTheLowBits) {
  PropertyBag bag;
  bag.Set("a", 0x18000);
  bag.Set("b", 70000);
  bag.Set("c", -1);
  EXPECT_EQ(bag.ReadInt16("a", 0), -32768);
  EXPECT_EQ(bag.ReadInt16("b", 0), 4464);
  EXPECT_EQ(bag.ReadInt16("c", 0), -1);
}

TEST(PropertyBag, WritingTheDefaultLeavesTheKeyOutAndOrderIsFirstWrite) {
  PropertyBag bag;
  bag.WriteInt32("First", 3, 0);
  bag.WriteInt16("Second", 5, 5);
  bag.WriteInt16("Third", -2, 0);
  bag.WriteInt32("first", 4, 0);
  EXPECT_EQ(bag.Keys(), QStringList({"First", "Third"}));
  EXPECT_EQ(bag.ReadInt32("First", 0), 4);
  EXPECT_EQ(bag.ReadInt32("Third", 0), -2);

  bag.WriteInt32("FIRST", 0, 0);  // back to its default: an older value must not linger
  EXPECT_FALSE(bag.Contains("First"));
  EXPECT_EQ(bag.Keys(), QStringList({"Third"}));
}

TEST(SavedLayout, ParsesValuesIntoOneBagPerControl) {
  const auto bags = ParseSavedLayout(
      "# comment\n"
      "\n"
      "  Slider.barvalue = 2  \n"
      "Slider.BarBackColor=0x808080\n"
      "XSlider.barminvalue = -12\n"
      "XSlider.mask = 0xFFFFFFFF\n"
      "XSlider.low = -2147483648\n"
      "XSlider.neg = -0x10\n",
      {"Slider", "XSlider", "Gauge1"});
  ASSERT_EQ(bags.size(), 2u);
  const PropertyBag& slider = bags.at("Slider");
  EXPECT_EQ(slider.ReadInt32("barvalue", 0), 2);
  EXPECT_EQ(slider.ReadInt32("barbackcolor", 0), 0x808080);
  const PropertyBag& xslider = bags.at("XSlider");
  EXPECT_EQ(xslider.ReadInt32("barminvalue", 0), -12);
  EXPECT_EQ(xslider.ReadInt32("mask", 0), -1);
  EXPECT_EQ(xslider.ReadInt32("low", 0), INT32_MIN);
  EXPECT_EQ(xslider.ReadInt32("neg", 0), -16);
}

struct BadLayoutCase {
  const char* name;
  const char* text;
  const char* expectedInMessage;
};

class SavedLayoutErrors : public ::testing::TestWithParam<BadLayoutCase> {};

TEST_P(SavedLayoutErrors, ThrowNamingTheLine) {
  const BadLayoutCase& c = GetParam();
  try {
    ParseSavedLayout(c.text, {"Slider"});
    FAIL() << "no error for " << c.text;
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(c.expectedInMessage), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SavedLayoutErrors,
    ::testing::Values(
        BadLayoutCase{"UnknownControl", "Slider.barvalue = 1\nSlidr.barvalue = 1", "line 2"},
        BadLayoutCase{"ControlNameCase", "slider.barvalue = 1", "unknown control"},
        BadLayoutCase{"NoEquals", "Slider.barvalue 1", "line 1"},
        BadLayoutCase{"NoKey", "Slider = 1", "line 1"},
        BadLayoutCase{"EmptyValue", "Slider.barvalue =", "line 1"},
        BadLayoutCase{"TrailingText", "Slider.barvalue = 1 2", "line 1"},
        BadLayoutCase{"DecimalTooLarge", "Slider.barvalue = 2147483648", "outside 32 bits"},
        BadLayoutCase{"HexTooLarge", "Slider.barvalue = 0x100000000", "outside 32 bits"},
        BadLayoutCase{"NegativeTooLarge", "Slider.barvalue = -2147483649", "outside 32 bits"},
        BadLayoutCase{"BadHexDigit", "Slider.barvalue = 0x12G", "line 1"},
        BadLayoutCase{"KeyTwice", "Slider.barvalue = 1\n\nSlider.BarValue = 2", "line 3"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MainWindowLayout, CompiledInLayoutParsesWithTheDesignTimeSettings) {
  const auto bags = LoadMainWindowLayout();
  ASSERT_EQ(bags.size(), 3u);
  const PropertyBag& gauge = bags.at("Gauge1");
  EXPECT_EQ(gauge.ReadInt32("ColorDark", 0), 0xC0C0);
  EXPECT_EQ(gauge.ReadInt32("ColorLight", 0), 0x404040);
  const PropertyBag& y = bags.at("Slider");
  EXPECT_EQ(y.ReadInt16("BarMinValue", 0), 2);
  EXPECT_EQ(y.ReadInt16("BarMaxValue", 0), 10);
  EXPECT_EQ(y.ReadInt32("BarValue", 0), 2);
  EXPECT_EQ(y.ReadInt16("BarPreValue", 0), 1);
  const PropertyBag& x = bags.at("XSlider");
  EXPECT_EQ(x.ReadInt16("BarMinValue", 0), 1);
  EXPECT_EQ(x.ReadInt32("BarValue", 0), 1);
  EXPECT_EQ(x.ReadInt32("BarBackColor", 0), 0x808080);
}
