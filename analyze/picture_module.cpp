#include "picture_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace {

// Where the module lies relative to the program's folder once installed (from CMake).
#ifndef KESTRAVA_PICTURE_MODULE_FROM_PROGRAM
#error "KESTRAVA_PICTURE_MODULE_FROM_PROGRAM must name the module's installed folder"
#endif

using Entry = BatchPicture* (*)(std::string* reason);

}  // namespace

std::unique_ptr<BatchPicture> LoadPictureModule(std::string* reason) {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    *reason = "the program's own path is unknown: " + error.message();
    return nullptr;
  }
  const std::filesystem::path folder = program.parent_path();
  std::string tried;
  for (const auto& candidate :
       {folder / PictureModuleName,
        folder / KESTRAVA_PICTURE_MODULE_FROM_PROGRAM / PictureModuleName}) {
    if (!std::filesystem::exists(candidate, error)) {
      tried += (tried.empty() ? "" : ", ") + candidate.lexically_normal().string();
      continue;
    }
    void* module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      *reason = "the picture module could not be loaded: " + std::string(::dlerror());
      return nullptr;
    }
    // Kept loaded: the picture's code lives in it until the program ends.
    const auto entry = reinterpret_cast<Entry>(::dlsym(module, PictureModuleEntry));
    if (entry == nullptr) {
      *reason = "the picture module " + candidate.string() + " has no entry " + PictureModuleEntry;
      return nullptr;
    }
    return std::unique_ptr<BatchPicture>(entry(reason));
  }
  *reason = "the picture module is missing (looked for " + tried + ")";
  return nullptr;
}
