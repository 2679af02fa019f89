/*
 * Exercises the path from the audio hardware found at start-up to the input chosen by the user.
 * BuildDeviceList merges the wave cards with the two lab channels into one list and records in the
 * shared AnalyzerState whether the lab driver answered and where its entries begin. SelectDevice
 * later reads those two fields to turn a list position into a lab channel or a card choice, and
 * DeviceNumberAt gives the card number behind a position. The list must therefore be built before
 * a selection means anything.
 */
#include "device_list.h"

#include <gtest/gtest.h>

#include <memory>

#include "missing_s232.h"
#include "scripted_wave_input.h"
#include "simulated_s232.h"

namespace {

struct ListCase {
  const char* name;
  std::vector<ScriptedDevice> devices;
  bool tdtAnswers;
  std::vector<std::string> entries;
  // Runs parallel to entries; -1 marks an entry with no wave card behind it, be it a lab channel
  // or the placeholder text.
  std::vector<int> deviceNumbers;
  bool hasDevices;
  // Position of the first lab entry, or -7 where the builder has to leave the field alone.
  int32_t tdtFirstIndex;
};

class DeviceListing : public ::testing::TestWithParam<ListCase> {};

TEST_P(DeviceListing, ListsUsableCardsThenTheLabChannels) {
  const ListCase& c = GetParam();
  ScriptedWaveInput input;
  input.devices = c.devices;
  std::unique_ptr<S232> driver;
  if (c.tdtAnswers) {
    driver = std::make_unique<SimulatedS232>();
  } else {
    driver = std::make_unique<MissingS232>();
  }
  AnalyzerState state;
  // No list position can be -7, so finding it afterwards proves that the index was not written.
  state.TDTFirstIndex = -7;

  const DeviceList list = BuildDeviceList(state, input, *driver);
  EXPECT_EQ(list.entries, c.entries);
  EXPECT_EQ(list.deviceNumbers, c.deviceNumbers);
  EXPECT_EQ(list.hasDevices, c.hasDevices);
  EXPECT_EQ(state.TDTPresent, c.tdtAnswers);
  EXPECT_EQ(state.TDTFirstIndex, c.tdtFirstIndex);
}

const char* const Ch1 = "TDT v3: A-D (Channel 1)";
const char* const Ch2 = "TDT v3: A-D (Channel 2)";

// UnsupportedCardFirst separates position from number: card 0 is dropped, so "Line In" stands at
// position 0 but keeps device number 1. LabOnly gives a first index of 0, which is a valid index
// and not a sign of absence.
INSTANTIATE_TEST_SUITE_P(
    Machines, DeviceListing,
    ::testing::Values(ListCase{"TwoCardsAndLab",
                               {{"Line In"}, {"USB Mic"}},
                               true,
                               {"Line In", "USB Mic", Ch1, Ch2},
                               {0, 1, -1, -1},
                               true,
                               2},
                      ListCase{"LabOnly", {}, true, {Ch1, Ch2}, {-1, -1}, true, 0},
                      ListCase{"Neither", {}, false, {"No audio input devices"}, {-1}, false, -7},
                      ListCase{"UnsupportedCardFirst",
                               {{"Phone In", false}, {"Line In"}},
                               false,
                               {"Line In"},
                               {1},
                               true,
                               -7},
                      ListCase{"OnlyUnsupportedCards",
                               {{"Phone In", false}},
                               false,
                               {"No audio input devices"},
                               {-1},
                               false,
                               -7}),
    [](const auto& info) { return std::string(info.param.name); });

struct SelectCase {
  int position;
  bool useTDT;
  int32_t channel;
};

class DeviceSelection : public ::testing::TestWithParam<SelectCase> {};

// Two cards, then the two lab channels (TDTFirstIndex 2); the channel starts at 9 to show
// which selections keep it.
TEST_P(DeviceSelection, LabEntriesSelectTheirChannel) {
  AnalyzerState state;
  state.TDTPresent = true;
  state.TDTFirstIndex = 2;
  state.TDTChannel = 9;
  SelectDevice(state, GetParam().position, 4);
  EXPECT_EQ(state.UseTDT, GetParam().useTDT);
  EXPECT_EQ(state.TDTChannel, GetParam().channel);
}

// A lab position maps to position - TDTFirstIndex + 1, so 2 gives channel 1 and 3 gives channel 2.
// Position -1 behaves like a card and leaves channel 9 in place.
INSTANTIATE_TEST_SUITE_P(Positions, DeviceSelection,
                         ::testing::Values(SelectCase{0, false, 9}, SelectCase{1, false, 9},
                                           SelectCase{2, true, 1}, SelectCase{3, true, 2},
                                           SelectCase{-1, false, 9}));

TEST(DeviceSelectionWithoutLab, CardPositionsNeverSelectTheLab) {
  AnalyzerState state;
  state.TDTFirstIndex = 0;
  // Starts as true so that the test sees the selection clear it.
  state.UseTDT = true;
  SelectDevice(state, 0, 1);
  EXPECT_FALSE(state.UseTDT);
}

TEST(DeviceNumbers, PositionsOutsideTheListHoldNoCard) {
  DeviceList list;
  // Position 1 holds -1 itself, position 2 is one past the end, and position -1 lies before the
  // start; the caller gets the same answer for the three.
  list.deviceNumbers = {1, -1};
  EXPECT_EQ(DeviceNumberAt(list, 0), 1);
  EXPECT_EQ(DeviceNumberAt(list, 1), -1);
  EXPECT_EQ(DeviceNumberAt(list, 2), -1);
  EXPECT_EQ(DeviceNumberAt(list, -1), -1);
}

}  // namespace
