#pragma once
// What the window decides about a CSV dropped on the plot as a reference curve: which dropped
// paths are references, whether the levels of one compare with the plot's, and the text of
// the box that says why one was not taken. Texts end lines with CR LF.
#include <string>

#include "analysis_csv.h"
#include "reference_curve.h"

// A path ending in ".csv" (any case) is a reference; every other path goes to the file analysis.
bool IsReferenceCsvPath(const std::string& path);

// Empty when the reference's levels are on the scale the plot shows; otherwise why not. The
// two scales differ by exactly 20 dB, so a reference of the other one would pass for a level
// difference that is not in the signal. A reference that names no scale (a frozen average)
// passes.
std::string ReferenceScaleMismatch(const ReferenceCurve& reference, AmplitudeScale shown);

// "This file was not taken as the reference", a blank line, and why.
std::string ReferenceRefusedMessage(const std::string& why);
