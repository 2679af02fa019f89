#pragma once
// The picture of --png, drawn by Qt in a module of its own that kestrava-analyze loads only
// when a picture is asked for, so that a run without one starts without Qt.
#include <memory>
#include <string>

#include "batch_picture.h"

// The module's file name, and the entry it exports: extern "C" BatchPicture* Entry(std::string*
// reason), which returns a new picture (nullptr and the reason on failure).
inline constexpr const char* PictureModuleName = "kestrava-analyze-picture.so";
inline constexpr const char* PictureModuleEntry = "kestrava_analyze_open_picture";

// Loads the module from beside the running program (the build tree) or from its installed
// place relative to the program, and makes a picture with it.
std::unique_ptr<BatchPicture> LoadPictureModule(std::string* reason);
