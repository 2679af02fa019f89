// The main window's comparison traces: the peak-hold trace and the reference curve.
#include <ctime>

#include "base.h"
#include "base_file_entry.h"
#include "file_checks.h"
#include "message_boxes.h"
#include "reference_csv.h"
#include "reference_drop.h"

void Base::OnPeakHoldKey() {
  if (State.Peaks.IsOn())
    State.Peaks.SwitchOff();
  else
    State.Peaks.SwitchOn(State.WindowSize / 2, std::time(nullptr));
  Plotter();
}

void Base::OnFreezeReferenceKey() {
  // An average of no slices is the start-up fill, not a spectrum to compare with.
  if (SlicesAveraged(State) == 0) return;
  State.Reference = FreezeAverage(State, std::time(nullptr));
  Plotter();
}

void Base::OnClearReferenceKey() {
  if (!State.Reference) return;
  State.Reference.reset();
  Plotter();
}

void Base::TakeDroppedReference(const std::string& path) {
  // Opening a named pipe would wait for a writer.
  const std::string notOpened = NotOpenedReason(path);
  ReferenceCsvResult result =
      notOpened.empty()
          ? LoadReferenceCsv(path, State.WindowSize, State.SampleRate, std::time(nullptr))
          : ReferenceCsvResult{std::nullopt, notOpened + "."};
  if (result.reference) {
    result.refusal = ReferenceScaleMismatch(*result.reference, LastSource.scale);
    if (!result.refusal.empty()) result.reference.reset();
  }
  if (!result.reference) {
    m_platform.messages.Show(ReferenceRefusedMessage(result.refusal), FileInputErrorTitle(path),
                             MessageIcon::Exclamation);
    return;
  }
  State.Reference = std::move(result.reference);
  Plotter();
}
