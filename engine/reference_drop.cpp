#include "reference_drop.h"

#include <algorithm>
#include <cctype>

namespace {

std::string ScaleName(AmplitudeScale scale) {
  return scale == AmplitudeScale::File ? "file" : "live";
}

}  // namespace

bool IsReferenceCsvPath(const std::string& path) {
  constexpr std::string_view Suffix = ".csv";
  if (path.size() <= Suffix.size()) return false;
  return std::equal(Suffix.begin(), Suffix.end(), path.end() - Suffix.size(), [](char a, char b) {
    return a == std::tolower(static_cast<unsigned char>(b));
  });
}

std::string ReferenceScaleMismatch(const ReferenceCurve& reference, AmplitudeScale shown) {
  if (reference.amplitudeScale.empty() || reference.amplitudeScale == AmplitudeScaleText(shown))
    return {};
  const AmplitudeScale other =
      shown == AmplitudeScale::File ? AmplitudeScale::Live : AmplitudeScale::File;
  if (reference.amplitudeScale != AmplitudeScaleText(other))
    return "The reference's amplitude scale \"" + reference.amplitudeScale +
           "\" is not one of the analyzer's.";
  // The file scale's 0 dB is ten times the live one's amplitude.
  const char* reads = shown == AmplitudeScale::Live ? "20 dB lower" : "20 dB higher";
  return "The reference was analysed on the " + ScaleName(other) + " amplitude scale, " +
         AmplitudeScaleText(other) + ", and the plot shows the " + ScaleName(shown) + " scale, " +
         AmplitudeScaleText(shown) + ": for the same signal the reference would read " + reads +
         ".";
}

std::string ReferenceRefusedMessage(const std::string& why) {
  return "This file was not taken as the reference\r\n\r\n" + why;
}
