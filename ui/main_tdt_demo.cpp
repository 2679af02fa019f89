// The analyzer with the simulated lab A/D converter in place of the missing driver: an AD1 on
// the bus whose channel 1 carries 1 kHz and channel 2 3 kHz, acquired in real time.
#include "app_start.h"
#include "simulated_s232.h"

int main(int argc, char** argv) {
  SimulatedS232Options lab;
  lab.realTime = true;
  lab.recordCalls = false;
  SimulatedS232 labDriver(lab);
  return RunAnalyzerWindow(argc, argv, labDriver);
}
