// kestrava-analyze's run with the picture drawn in this process, for callers that link Qt.
#include "analyze_picture.h"
#include "analyze_program.h"

int RunAnalyze(const AnalyzeOptions& options, std::ostream& out, std::ostream& errors,
               std::time_t when) {
  return RunAnalyzeWith(options, out, errors, when, MakeWindowPicture);
}
