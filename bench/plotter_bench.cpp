// Frames per second of the plotter on the standard plot (N = 1024, 511 x 250) over its grid:
// both traces over a noisy spectrum as a live run draws them, and the average line alone as
// the file analysis draws it.
#include <QGuiApplication>
#include <random>
#include <vector>

#include "axes.h"
#include "bench_report.h"
#include "plotter.h"

namespace {

constexpr int Spectra = 16;  // frames cycle through these, so every frame differs

struct Plot {
  AnalyzerState state;
  Surface scope{511, 250}, scopeBuff{511, 250}, grid{512, 250}, axisLabel{535, 274},
      xAxisBuff{512, 24};
  PlotSurfaces surfaces{scope, scopeBuff, grid, axisLabel, xAxisBuff};
  std::vector<std::vector<float>> free;
  std::vector<std::vector<double>> average;
  int next = 0;

  Plot() {
    state.WindowSize = 1024;
    state.SampleRate = 22050;
    state.ScopeWidth = 511;
    state.ScopeHeight = 250;
    state.PlotLeft = 24;
    state.FreeColor = 0xFF0000;
    state.AvgColor = 0x0000FF;
    state.YScale = -2.5f;
    state.LastBin = 511;
    AllocateBuffers(state);
    grid.SetForeColor(0xC0C0C0);
    XLabelwrite(state, surfaces);
    YLabelwrite(state, surfaces, 10);
    std::mt19937 random(1);
    std::normal_distribution<float> noise(0, 6);
    for (int i = 0; i < Spectra; ++i) {
      std::vector<float> f(512);
      std::vector<double> a(512);
      for (int b = 0; b < 512; ++b) {
        const double tone = b == 139 ? 55 : 0;
        f[b] = static_cast<float>(-70 + tone + noise(random));
        a[b] = -70 + tone + noise(random) / 20;
      }
      free.push_back(f);
      average.push_back(a);
    }
  }

  void Frame() {
    std::copy(free[next].begin(), free[next].end(), state.RealOut.begin());
    std::copy(average[next].begin(), average[next].end(), state.AvgSpectrum.begin());
    next = (next + 1) % Spectra;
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
