#include "app_start.h"
#include "missing_s232.h"

int main(int argc, char** argv) {
  MissingS232 labDriver;
  return RunAnalyzerWindow(argc, argv, labDriver);
}
