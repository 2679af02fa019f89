// The compiled core of the Python package kestrava: the batch, the one-file partial, the
// streaming analyzer and the CSV, with numpy arrays for the levels. The analysis runs with the
// interpreter lock released; the package's Python layer gives the public names and texts.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <ctime>
#include <mutex>
#include <stdexcept>

#include "analysis_limits.h"
#include "analyze_jobs.h"
#include "atomic_write.h"
#include "joined_text.h"
#include "python_batch.h"
#include "python_levels.h"
#include "python_settings.h"
#include "record_readouts.h"
#include "stream_analyzer.h"
#include "version.h"
#include "window_functions.h"

namespace py = pybind11;

namespace {

template <typename T>
py::array_t<T> ArrayOf(const std::vector<T>& values) {
  return py::array_t<T>(static_cast<py::ssize_t>(values.size()), values.data());
}

template <typename T>
std::vector<T> VectorOf(const py::array_t<T, py::array::c_style | py::array::forcecast>& array) {
  if (array.ndim() != 1) throw std::invalid_argument("the levels must be one-dimensional");
  return {array.data(), array.data() + array.size()};
}

AmplitudeScale ScaleOf(const std::string& name) {
  if (name == "file") return AmplitudeScale::File;
  if (name == "live") return AmplitudeScale::Live;
  throw std::invalid_argument("invalid scale '" + name + "': must be 'file' or 'live'");
}

const char* ScaleName(AmplitudeScale scale) {
  return scale == AmplitudeScale::File ? "file" : "live";
}

py::dict DictOf(const ResultRecord& record) {
  py::dict fields;
  fields["sample_rate"] = record.sampleRate;
  fields["fft_size"] = record.fftSize;
  fields["window"] = record.window;
  fields["scale"] = ScaleName(record.scale);
  fields["free_run_db"] = ArrayOf(record.freeRunDb);
  fields["average_db"] = ArrayOf(record.averageDb);
  fields["peak_db"] = ArrayOf(record.peakDb);
  fields["computed_free_run_db"] = ArrayOf(record.computedFreeRunDb);
  fields["computed_peak_db"] = ArrayOf(record.computedPeakDb);
  fields["power_sums"] = ArrayOf(record.powerSums);
  fields["power_average_db"] = ArrayOf(record.powerAverageDb);
  fields["power_slices"] = record.powerSlices;
  fields["slices_averaged"] = record.slicesAveraged;
  fields["sources"] = record.sources;
  fields["incomplete"] = record.incomplete;
  fields["restarts"] = record.restarts;
  fields["any_format"] = record.formatFullScale;
  fields["refused"] = record.refused;
  fields["messages"] = record.messages;
  return fields;
}

py::dict Analyze(const std::vector<std::string>& paths, int fft, const std::string& window,
                 int channel, std::optional<int> threads, bool anyFormat, const py::dict& levels) {
  AnalysisSettings settings = CheckedSettings(fft, window, channel, anyFormat);
  settings.threads = CheckedThreads(threads);
  settings.levels = LevelsFromPython(levels);
  settings.threadsFitLength = !threads;
  ResultRecord record;
  {
    const py::gil_scoped_release unlocked;
    record = AnalyzeFiles(settings, paths);
  }
  return DictOf(record);
}

py::list AnalyzePerRate(const std::vector<std::string>& paths, int fft, const std::string& window,
                        int channel, std::optional<int> threads, bool anyFormat,
                        const py::dict& levels) {
  AnalysisSettings settings = CheckedSettings(fft, window, channel, anyFormat);
  settings.threads = CheckedThreads(threads);
  settings.levels = LevelsFromPython(levels);
  std::vector<ResultRecord> records;
  {
    const py::gil_scoped_release unlocked;
    records = AnalyzeFilesPerRate(settings, paths);
  }
  py::list fields;
  for (const ResultRecord& record : records) fields.append(DictOf(record));
  return fields;
}

py::dict Partial(const std::string& path, int fft, const std::string& window, int channel,
                 const std::string& csvPath, bool anyFormat, const py::dict& levels) {
  AnalysisSettings settings = CheckedSettings(fft, window, channel, anyFormat);
  settings.levels = LevelsFromPython(levels);
  FilePartial partial;
  {
    const py::gil_scoped_release unlocked;
    partial = PartialOfFile(settings, path, csvPath, std::time(nullptr));
  }
  py::dict fields = DictOf(partial.record);
  fields["level_sums"] = ArrayOf(partial.levelSums);
  fields["power_sums"] = ArrayOf(partial.powerSums);
  fields["power_slices"] = partial.powerSlices;
  fields["csv_error"] = partial.csvError;
  return fields;
}

std::string Csv(int sampleRate, int fftSize, const std::string& window, const std::string& scale,
                const py::array_t<float, py::array::c_style | py::array::forcecast>& freeRunDb,
                const py::array_t<double, py::array::c_style | py::array::forcecast>& averageDb,
                const py::array_t<float, py::array::c_style | py::array::forcecast>& peakDb,
                const py::array_t<double, py::array::c_style | py::array::forcecast>& powerDb,
                long long powerSlices, int slicesAveraged, const std::vector<std::string>& sources,
                const std::vector<std::string>& incomplete,
                const std::vector<std::string>& restarts, bool anyFormat, const py::dict& levels) {
  ResultRecord record;
  record.sampleRate = sampleRate;
  record.fftSize = fftSize;
  record.window = WindowTypeName(WindowTypeOrThrow(window));
  record.scale = ScaleOf(scale);
  record.freeRunDb = VectorOf(freeRunDb);
  record.averageDb = VectorOf(averageDb);
  record.peakDb = VectorOf(peakDb);
  record.powerAverageDb = VectorOf(powerDb);
  record.powerSlices = powerSlices;
  if ((powerSlices == 0) != record.powerAverageDb.empty())
    throw std::invalid_argument("a power average needs its slice count, and none has no levels");
  record.levels = LevelsFromPython(levels);
  record.slicesAveraged = slicesAveraged;
  record.sources = sources;
  record.incomplete = incomplete;
  record.restarts = restarts;
  record.formatFullScale = anyFormat;
  return RecordCsv(record, std::time(nullptr));
}

using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;
using Floats = py::array_t<float, py::array::c_style | py::array::forcecast>;

// A spectrum's fields as DictOf gives them (the Python layer passes its own back).
ResultRecord RecordOfFields(const py::dict& fields) {
  ResultRecord record;
  record.sampleRate = fields["sample_rate"].cast<int>();
  record.fftSize = fields["fft_size"].cast<int>();
  record.window = WindowTypeName(WindowTypeOrThrow(fields["window"].cast<std::string>()));
  record.scale = ScaleOf(fields["scale"].cast<std::string>());
  record.freeRunDb = VectorOf(fields["free_run_db"].cast<Floats>());
  record.averageDb = VectorOf(fields["average_db"].cast<Doubles>());
  record.peakDb = VectorOf(fields["peak_db"].cast<Floats>());
  record.computedFreeRunDb = VectorOf(fields["computed_free_run_db"].cast<Floats>());
  record.computedPeakDb = VectorOf(fields["computed_peak_db"].cast<Floats>());
  record.powerSums = VectorOf(fields["power_sums"].cast<Doubles>());
  record.powerSlices = fields["power_slices"].cast<long long>();
  record.slicesAveraged = fields["slices_averaged"].cast<int>();
  record.sources = fields["sources"].cast<std::vector<std::string>>();
  record.incomplete = fields["incomplete"].cast<std::vector<std::string>>();
  return record;
}

// The record of a spectrum's fields on its levels (a levels dict of LevelsFromPython).
ResultRecord RecordOnLevels(const py::dict& fields, const py::dict& levels) {
  ResultRecord record = RecordOfFields(fields);
  record.levels = LevelsFromPython(levels);
  return record;
}

py::dict Bands(const py::dict& spectrum, int fraction, const py::dict& levels) {
  if (!IsBandFraction(fraction))
    throw std::invalid_argument("invalid band fraction " + std::to_string(fraction) +
                                ": must be one of " + Joined(BandFractions));
  const RecordBands bands =
      BandsOfRecord(RecordOnLevels(spectrum, levels), fraction, std::time(nullptr));
  if (!bands.result.bands) throw std::invalid_argument("no band table: " + bands.result.refusal);
  const BandReadout& readout = *bands.result.bands;
  std::vector<int> index, bins;
  std::vector<double> nominal, mid, lower, upper;
  std::vector<bool> fewBins;
  for (const OctaveBand& band : readout.table.bands) {
    index.push_back(band.index);
    nominal.push_back(band.nominalHz);
    mid.push_back(band.midHz);
    lower.push_back(band.lowerHz);
    upper.push_back(band.upperHz);
    bins.push_back(band.binCount);
    fewBins.push_back(band.hasFewBins);
  }
  py::dict fields;
  fields["fraction"] = fraction;
  fields["band"] = ArrayOf(index);
  fields["nominal_hz"] = ArrayOf(nominal);
  fields["mid_hz"] = ArrayOf(mid);
  fields["lower_hz"] = ArrayOf(lower);
  fields["upper_hz"] = ArrayOf(upper);
  fields["bins"] = ArrayOf(bins);
  fields["free_run_db"] = ArrayOf(readout.freeRunDb);
  fields["level_db"] = ArrayOf(readout.levelDb);
  fields["peak_db"] = ArrayOf(readout.peakDb);
  fields["few_bins"] = py::array(py::cast(fewBins));
  fields["overall_db"] = readout.overallDb;
  fields["csv"] = bands.csv;
  return fields;
}

py::dict Tone(const py::dict& spectrum, std::optional<double> hz, double bandLowHz,
              double bandHighHz, int harmonics, const py::dict& levels) {
  const RecordTone tone = ToneOfRecord(RecordOnLevels(spectrum, levels),
                                       {hz, bandLowHz, bandHighHz, harmonics}, std::time(nullptr));
  py::dict fields;
  fields["csv"] = tone.csv;
  fields["reason"] = tone.result.noReadout;
  if (!tone.result.readout) return fields;
  const ToneReadout& readout = *tone.result.readout;
  fields["tone_hz"] = readout.fundamental.frequencyHz;
  fields["tone_db"] = readout.fundamental.levelDb;
  fields["thd_percent"] = readout.thdPercent;
  fields["thd_db"] = readout.thdDb;
  fields["thd_n_percent"] = readout.thdNPercent;
  fields["thd_n_db"] = readout.thdNDb;
  fields["snr_db"] = readout.snrDb;
  fields["sinad_db"] = readout.sinadDb;
  fields["band"] = py::make_tuple(readout.bandLowHz, readout.bandHighHz);
  fields["harmonic_count"] = readout.harmonicsAsked;
  std::vector<int> number;
  std::vector<double> frequency, level, relative;
  for (const HarmonicLevel& harmonic : readout.harmonics) {
    number.push_back(harmonic.number);
    frequency.push_back(harmonic.frequencyHz);
    level.push_back(harmonic.levelDb);
    relative.push_back(harmonic.relativeDb);
  }
  fields["harmonic"] = ArrayOf(number);
  fields["frequency_hz"] = ArrayOf(frequency);
  fields["level_db"] = ArrayOf(level);
  fields["relative_db"] = ArrayOf(relative);
  return fields;
}

void WriteTextAtomically(const std::string& path, const std::string& text) {
  std::string reason;
  bool written = false;
  {
    const py::gil_scoped_release unlocked;
    written = WriteFileAtomically(path, text, &reason);
  }
  if (!written) {
    PyErr_SetString(PyExc_OSError, (path + ": the output could not be written: " + reason).c_str());
    throw py::error_already_set();
  }
}

AnalysisSettings StreamSettings(int fft, const std::string& window, int sampleRate, bool anyFormat,
                                const py::dict& levels) {
  AnalysisSettings settings = CheckedSettings(fft, window, 0, anyFormat);
  settings.sampleRate = CheckedSampleRate(sampleRate, anyFormat);
  settings.levels = LevelsFromPython(levels);
  return settings;
}

py::tuple SpectrumOfSums(const py::dict& levels, const std::string& window, int fftSize,
                         int sampleRate, const std::vector<double>& levelSums, long long slices,
                         const std::vector<double>& powerSums, long long powerSlices) {
  const SummedLevels summed =
      LevelsOfSums(LevelsFromPython(levels), WindowTypeOrThrow(window), fftSize, sampleRate,
                   levelSums, slices, powerSums, powerSlices);
  return py::make_tuple(ArrayOf(summed.averageDb), ArrayOf(summed.powerAverageDb));
}

// One analyzer, fed from any thread: calls on it take turns.
class LockedStreamAnalyzer {
 public:
  LockedStreamAnalyzer(int fft, const std::string& window, const std::string& scale, int sampleRate,
                       bool anyFormat, const py::dict& levels)
      : m_analyzer(StreamSettings(fft, window, sampleRate, anyFormat, levels), ScaleOf(scale)) {}

  void Feed(const py::array& samples) {
    if (!samples.dtype().is(py::dtype::of<int16_t>()))
      throw py::type_error("samples must be an int16 array, not " +
                           std::string(py::str(samples.dtype())));
    if (samples.ndim() != 1) throw std::invalid_argument("samples must be one-dimensional");
    const auto contiguous = py::array_t<int16_t, py::array::c_style>::ensure(samples);
    const std::span<const int16_t> span(contiguous.data(), static_cast<size_t>(contiguous.size()));
    const py::gil_scoped_release unlocked;
    const std::lock_guard lock(m_mutex);
    m_analyzer.Feed(span);
  }

  void Finish() {
    const py::gil_scoped_release unlocked;
    const std::lock_guard lock(m_mutex);
    m_analyzer.Finish();
  }

  py::dict Record() {
    ResultRecord record;
    {
      const py::gil_scoped_release unlocked;
      const std::lock_guard lock(m_mutex);
      record = m_analyzer.Record();
    }
    return DictOf(record);
  }

  int SlicesAveraged() {
    const std::lock_guard lock(m_mutex);
    return m_analyzer.SlicesAveraged();
  }
  int PendingSamples() {
    const std::lock_guard lock(m_mutex);
    return m_analyzer.PendingSamples();
  }
  bool Finished() {
    const std::lock_guard lock(m_mutex);
    return m_analyzer.Finished();
  }

 private:
  std::mutex m_mutex;
  StreamAnalyzer m_analyzer;
};

}  // namespace

PYBIND11_MODULE(_core, m) {
  m.doc() = "Compiled core of kestrava; use the names of the kestrava package instead.";
  m.attr("version") = ProgramNameAndVersion;
  m.attr("fft_sizes") = std::vector<int>(FftSizes.begin(), FftSizes.end());
  m.attr("sample_rates") = std::vector<int>(SampleRates.begin(), SampleRates.end());
  m.attr("window_names") = WindowTypeNames();
  // The defaults of every keyword that has one, so that the signatures cannot drift from them.
  m.attr("default_fft") = AnalysisSettings{}.fftSize;
  m.attr("default_window") = WindowTypeName(AnalysisSettings{}.window);
  m.attr("default_weighting") = std::string(WeightingName(AnalysisSettings{}.levels.weighting));
  m.attr("default_scale") = LevelsToPython(AnalysisSettings{}.levels)["scale"];
  m.def(
      "check_settings",
      [](int fft, const std::string& window, int channel, bool anyFormat) {
        return WindowTypeName(CheckedSettings(fft, window, channel, anyFormat).window);
      },
      py::arg("fft"), py::arg("window"), py::arg("channel"), py::arg("any_format"),
      "The window name as listed, or ValueError for settings not in the lists.");
  m.def("analyze", &Analyze, py::arg("paths"), py::arg("fft"), py::arg("window"),
        py::arg("channel"), py::arg("threads"), py::arg("any_format"), py::arg("levels"),
        "One batch of files, as kestrava-analyze runs it; a dict of fields.");
  m.def("analyze_per_rate", &AnalyzePerRate, py::arg("paths"), py::arg("fft"), py::arg("window"),
        py::arg("channel"), py::arg("threads"), py::arg("any_format"), py::arg("levels"),
        "One batch per sample rate, as kestrava-analyze --per-rate; a list of dicts of fields.");
  m.def("partial", &Partial, py::arg("path"), py::arg("fft"), py::arg("window"), py::arg("channel"),
        py::arg("csv_path"), py::arg("any_format"), py::arg("levels"),
        "One file as a batch of its own, with the per-bin sums of its slice levels and powers.");
  m.def("spectrum_of_sums", &SpectrumOfSums, py::arg("levels"), py::arg("window"),
        py::arg("fft_size"), py::arg("sample_rate"), py::arg("level_sums"), py::arg("slices"),
        py::arg("power_sums"), py::arg("power_slices"),
        "The average and power average of summed slices, on the levels.");
  AddLevelFunctions(m);
  m.def("spectrum_csv", &Csv, py::arg("sample_rate"), py::arg("fft_size"), py::arg("window"),
        py::arg("scale"), py::arg("free_run_db"), py::arg("average_db"), py::arg("peak_db"),
        py::arg("power_average_db"), py::arg("power_slices"), py::arg("slices_averaged"),
        py::arg("sources"), py::arg("incomplete"), py::arg("restarts"), py::arg("any_format"),
        py::arg("levels"), "The CSV text kestrava-analyze writes for these levels, dated now.");
  m.def("bands", &Bands, py::arg("spectrum"), py::arg("fraction"), py::arg("levels"),
        "The band table of a spectrum's fields on its levels, with the CSV kestrava-analyze "
        "--bands-csv writes, dated now.");
  m.def("tone", &Tone, py::arg("spectrum"), py::arg("hz"), py::arg("band_low_hz"),
        py::arg("band_high_hz"), py::arg("harmonics"), py::arg("levels"),
        "The tone readout of a spectrum's fields on its levels with the --tone-csv text, or "
        "its reason.");
  m.def("write_text_atomically", &WriteTextAtomically, py::arg("path"), py::arg("text"),
        "Writes text through a temporary file renamed into place; OSError with the reason.");
  m.def(
      "per_file_csv_paths",
      [](const std::string& folder, const std::vector<std::string>& files) {
        return PerFileCsvPaths(folder, files);
      },
      py::arg("folder"), py::arg("files"),
      "The CSV path of each file under --jobs: folder + stem + '.csv', _2, _3 for repeats.");
  py::class_<LockedStreamAnalyzer>(m, "StreamAnalyzer")
      .def(py::init<int, const std::string&, const std::string&, int, bool, const py::dict&>(),
           py::arg("fft"), py::arg("window"), py::arg("scale"), py::arg("sample_rate"),
           py::arg("any_format"), py::arg("levels"))
      .def("feed", &LockedStreamAnalyzer::Feed, py::arg("samples"))
      .def("finish", &LockedStreamAnalyzer::Finish)
      .def("record", &LockedStreamAnalyzer::Record)
      .def_property_readonly("slices_averaged", &LockedStreamAnalyzer::SlicesAveraged)
      .def_property_readonly("pending_samples", &LockedStreamAnalyzer::PendingSamples)
      .def_property_readonly("finished", &LockedStreamAnalyzer::Finished);
}
