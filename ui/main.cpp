#include <cstdio>
#include <string_view>

#include "app_start.h"
#include "missing_s232.h"
#include "version.h"

int main(int argc, char** argv) {
  // The one command-line word: it answers without a display.
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::puts(ProgramNameAndVersion);
    return 0;
  }
  MissingS232 labDriver;
  return RunAnalyzerWindow(argc, argv, labDriver);
}
