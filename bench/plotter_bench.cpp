// Frames per second of the plotter on the standard plot (N = 1024, 511 x 250) over its grid,
// for noisy slices (a tone over noise, 6 dB spread) and their running average: both traces as
// a live run draws them, and the average line alone as the file analysis draws it. The
// figures include building the average.
#include <QGuiApplication>
#include <random>
#include <vector>

#include "bench_report.h"
#include "plot_fixture.h"
#include "plotter.h"

namespace {

constexpr int Spectra = 16;  // frames cycle through these, so every frame differs

struct Plot : PlotFixture {
  std::vector<std::vector<float>> free;
  int next = 0;
  int slices = 0;

  Plot() {
    DrawGrid();
    std::mt19937 random(1);
    std::normal_distribution<float> noise(0, 6);
    for (int i = 0; i < Spectra; ++i) {
      std::vector<float> f(512);
      for (int b = 0; b < 512; ++b) f[b] = (b == 139 ? -15 : -70) + noise(random);
      free.push_back(f);
    }
  }

  // A new slice spectrum; the average takes it in with weight 1/slices, as a run builds it.
  void NextSlice() {
    const std::vector<float>& slice = free[next];
    next = (next + 1) % Spectra;
    std::copy(slice.begin(), slice.end(), state.RealOut.begin());
    ++slices;
    for (int b = 0; b < 512; ++b) {
      double& average = state.AvgSpectrum[b];
      average = slices == 1 ? slice[b] : average + (slice[b] - average) / slices;
    }
  }

  void Frame() {
    NextSlice();
    Plotter(state, surfaces);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);  // fonts for the axis labels
  Plot both;
  both.state.FreeRun = both.state.LongTermAvg = true;
  bench::Report("plotter_frame_both", bench::MeasureRate([&] { both.Frame(); }, 1.0), "frames/s");

  Plot average;
  average.state.FreeRun = false;
  average.state.LongTermAvg = true;
  bench::Report("plotter_frame_avg", bench::MeasureRate([&] { average.Frame(); }, 1.0), "frames/s");
  return 0;
}
