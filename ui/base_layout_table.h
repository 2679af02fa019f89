#pragma once
// The main window's layout: every control's rectangle in twips (1440 to the inch) inside its
// frame, as the window places it at any dpi. The plot's own part comes from the plot picture.
#include <array>
#include <cstdlib>
#include <string_view>

#include "plot_picture.h"

// The window's inside; its frames and the plot lie directly in it.
inline constexpr TwipRect BaseWindowTwips{0, 0, 8085, 5490};

struct ControlPlacement {
  std::string_view name;   // the control's object name
  std::string_view frame;  // the name of the control it lies in; empty: the window
  TwipRect twips;
};

// The engraved separators of the start frame (Line1 and Line3) have no height in twips: each is
// a dark line one pixel high with a two-pixel light line (Line2, Line4) under it.
inline constexpr auto BaseLayoutTable = std::to_array<ControlPlacement>({
    {"AxisLabel", "", {30, 30, AxisLabelWidthTwips, AxisLabelHeightTwips}},
    {"Scope", "AxisLabel", ScopeTwips},
    {"LblAvgnam", "Scope", SlicesCaptionTwips},
    {"LblAvgnum", "Scope", SliceCountTwips},

    {"Frame4", "", {60, 4170, 885, 885}},
    {"Shape1", "Frame4", {60, 210, 765, 615}},
    {"XLab", "Frame4", {120, 240, 135, 195}},
    {"xPos", "Frame4", {300, 240, 465, 165}},
    {"LblYAvg", "Frame4", {120, 420, 135, 195}},
    {"AyPos", "Frame4", {300, 420, 465, 165}},
    {"LblYFree", "Frame4", {120, 600, 135, 195}},
    {"yPos", "Frame4", {300, 600, 465, 165}},

    {"Frame3", "", {990, 4170, 1005, 1275}},
    {"OnLED", "Frame3", {60, 150, 885, 255}},
    {"Line1", "Frame3", {60, 450, 885, 0}},
    {"StartButton", "Frame3", {60, 500, 900, 340}},
    {"Line3", "Frame3", {60, 870, 885, 0}},
    {"CmdFile", "", {1050, 5070, 900, 315}},

    {"Frame5", "", {60, 4980, 885, 465}},
    {"Gauge1", "Frame5", {60, 150, 765, 255}},
    {"Sps", "Frame5", {30, 210, 825, 165}},

    {"Frame2", "", {2040, 4170, 2985, 1275}},
    {"Label1", "Frame2", {120, 180, 1065, 255}},
    {"CmbWindowType", "Frame2", {60, 390, 1125, 315}},
    {"Label3", "Frame2", {1290, 180, 705, 255}},
    {"CmbWindowSize", "Frame2", {1230, 390, 825, 315}},
    {"Label5", "Frame2", {2130, 180, 825, 225}},
    {"CmbSampleRate", "Frame2", {2100, 390, 825, 315}},
    {"LblSlide", "Frame2", {180, 750, 555, 195}},
    {"Slider", "Frame2", {780, 750, 2145, 195}},
    {"Label4", "Frame2", {90, 990, 645, 225}},
    {"XSlider", "Frame2", {780, 1020, 2145, 195}},

    {"Frame1", "", {5070, 4170, 2985, 375}},
    {"ChkAvg", "Frame1", {120, 130, 1725, 195}},
    {"ChkFree", "Frame1", {1920, 130, 1005, 195}},

    {"Frame6", "", {5070, 4470, 2985, 525}},
    {"DevicesBox", "Frame6", {60, 150, 2865, 315}},

    {"Frame7", "", {5070, 4920, 2985, 525}},
    {"CmdCapture", "Frame7", {60, 155, 710, 330}},
    {"CmdOptions", "Frame7", {780, 155, 710, 330}},
    {"CmdAbout", "Frame7", {1500, 155, 710, 330}},
    {"CmdExit", "Frame7", {2220, 155, 710, 330}},
});

// The controls of one frame that the layout lays over each other on purpose, the upper one
// second: the readout on its grey panel; each caption over the top of its list; the gauge and
// the slice rate, which take turns; the File button over the start frame; the trace frame's
// foot under the device frame's top, and that under the command frame's.
struct MeantOverlap {
  std::string_view lower, upper;
};
inline constexpr auto BaseLayoutOverlaps = std::to_array<MeantOverlap>({
    {"Shape1", "XLab"},
    {"Shape1", "xPos"},
    {"Shape1", "LblYAvg"},
    {"Shape1", "AyPos"},
    {"Shape1", "LblYFree"},
    {"Shape1", "yPos"},
    {"XLab", "LblYAvg"},
    {"LblYAvg", "LblYFree"},
    {"Label1", "CmbWindowType"},
    {"Label3", "CmbWindowSize"},
    {"Label5", "CmbSampleRate"},
    {"Gauge1", "Sps"},
    {"Frame3", "CmdFile"},
    {"Frame4", "Frame5"},
    {"Frame6", "Frame1"},
    {"Frame6", "Frame7"},
});

// The placement of the named control; the name must be in the table.
inline const ControlPlacement& PlacementOf(std::string_view name) {
  for (const ControlPlacement& placement : BaseLayoutTable)
    if (placement.name == name) return placement;
  std::abort();
}
