#include "file_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <mutex>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "analyze_slice.h"
#include "file_checks.h"
#include "rate_timer.h"
#include "slice_level_threads.h"
#include "slices_decoded_at_frames.h"
#include "sndfile_reader.h"
#include "window_functions.h"

namespace {

std::chrono::nanoseconds SteadyNow() { return std::chrono::steady_clock::now().time_since_epoch(); }

// File fileN of fileCount fills its own equal section of the bar; rounded half to even.
int ProgressPercent(int32_t slice, int32_t slices, int fileN, int fileCount) {
  const double percent = 100.0 * slice / slices;
  const double value =
      fileCount > 1 ? percent / fileCount + 100.0 * (fileN - 1) / fileCount : percent;
  return static_cast<int>(std::nearbyint(value));
}

// Reads the next whole slices of n samples (at most slicesPerChunk, and no more than unread)
// into chunk and gives their count. A short read ends the file (unread becomes 0); a read
// failure sets fault.
template <class Sample>
int ReadSlicesInto(SndfileReader& reader, int channel, std::span<Sample> chunk, int slicesPerChunk,
                   int n, int32_t& unread, bool& fault) {
  const int wanted = std::min(slicesPerChunk, unread);
  const int got = reader.ReadChannel(channel, chunk.first(static_cast<size_t>(wanted) * n));
  fault = reader.Error() == SoundFileError::ReadFailed;
  const int whole = got / n;
  unread = whole < wanted ? 0 : unread - wanted;
  return whole;
}

// Whether a file is read at its frames, from any thread, rather than through the decoder in
// order: a WAVE file of plain PCM or floats, read as floats or as 16-bit values.
bool ReadsAtFrames(const std::optional<DirectPcm>& direct, bool floats) {
  return direct && (floats || direct->encoding == PcmEncoding::Int16);
}

// The whole slices of a file read at its frames, by one thread or by the threads that compute
// them, and the first of their faults: the one that ends the data, since no slice after it is
// kept.
template <class Sample>
class SlicesAtFrames {
 public:
  SlicesAtFrames(const DirectPcm& pcm, int channel, int n)
      : m_pcm(pcm), m_channel(channel), m_n(n) {}

  // The whole slices read from firstSlice on into samples; fewer at a fault.
  int ReadAt(uint64_t firstSlice, std::span<Sample> samples) {
    const FramesRead got =
        ReadChannelAt(m_pcm, m_channel, static_cast<int64_t>(firstSlice) * m_n, samples);
    if (!got.fault.empty()) Note(firstSlice, got.fault);
    return static_cast<int>(got.frames / m_n);
  }
  SliceLevelThreads::SliceReader<Sample> Reader() {
    return [this](uint64_t firstSlice, std::span<Sample> samples) {
      return ReadAt(firstSlice, samples);
    };
  }
  std::optional<std::string> Fault() {
    const std::lock_guard lock(m_mutex);
    return m_fault ? std::optional(m_fault->second) : std::nullopt;
  }

 private:
  void Note(uint64_t firstSlice, const std::string& reason) {
    const std::lock_guard lock(m_mutex);
    if (!m_fault || firstSlice < m_fault->first) m_fault.emplace(firstSlice, reason);
  }

  const DirectPcm m_pcm;
  const int m_channel, m_n;
  std::mutex m_mutex;
  std::optional<std::pair<uint64_t, std::string>> m_fault;
};

bool IsFolder(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

}  // namespace

FileAnalysis::FileAnalysis(AnalyzerState& state, FileBatchListener& listener, Settings settings)
    : m_state(state),
      m_listener(listener),
      m_settings(std::move(settings)),
      m_lastFrame(-FramePeriod) {
  if (!m_settings.clock) m_settings.clock = SteadyNow;
}

int FileAnalysis::FoldChunkSlices(int n) {
  // Two reader blocks: a chunk's turns under the lock stay small beside its computing, and the
  // ring of every core's chunks stays within the shared cache, its pages few to fault in.
  return std::max(2, 2 * SndfileReader::BlockFrames / n);
}

int FileAnalysis::WholeSlicesPerRead(int n) {
  // Four chunks of the threads: reads large enough that their calls weigh nothing.
  return 4 * FoldChunkSlices(n);
}

int FileAnalysis::ThreadsForLength(int64_t slices, int n, int threads) {
  // A thread more than the file has chunks only wakes and waits: on 15 cores, 200 files of
  // 10 s (near seven chunks each) in one batch took 0.08 s on the seven threads this gives,
  // 0.10 s on every core's and 0.19 s on one.
  const int64_t chunk = FoldChunkSlices(n);
  const int64_t worth = (std::max<int64_t>(slices, 0) + chunk / 2) / chunk;
  return static_cast<int>(std::clamp<int64_t>(worth, 1, std::max(1, threads)));
}

void FileAnalysis::AnalyzeFile(const std::string& path) {
  m_state.FileRunning = true;
  StaticFileGet(path, 1, 1);
}

void FileAnalysis::Cancel() { m_state.FileRunning = false; }

void FileAnalysis::Drop(const std::vector<std::string>& paths) {
  // A second analysis nested in the first one's event processing would share its buffers.
  if (m_state.FileRunning || m_state.Running || paths.empty()) return;
  const int count = static_cast<int>(std::min<size_t>(paths.size(), INT32_MAX));
  m_state.FileRunning = true;
  for (int k = 1; k <= count; ++k) {
    const std::string& path = paths[k - 1];
    const bool isFolder = IsFolder(path);
    if (!isFolder) m_state.DroppedFileName = path;
    RunBatchEntry(path, isFolder, k, count);
  }
}

void FileAnalysis::StaticFileGet(const std::string& path, int fileN, int fileCount) {
  RunBatchEntry(path, false, fileN, fileCount);
}

void FileAnalysis::RunBatchEntry(const std::string& path, bool isFolder, int fileN, int fileCount) {
  m_listener.FileStarted(path);
  if (fileN == 1) {
    m_state.SliceCount = 1;
    StartRateTimer(m_state);
  }
  m_lastFile = {};
  SndfileReader reader;
  const bool opened = !isFolder && reader.Open(path);
  if (fileN == 1) BeginBatch();
  if (!isFolder && AcceptFile(reader, opened, path)) AnalyzeSlices(reader, path, fileN, fileCount);
  reader.Close();
  if (fileN == fileCount) EndBatch();
}

void FileAnalysis::BeginBatch() {
  m_state.AmpScale = FileAmpScale(m_state.WindowSize);
  ShowAverageOnly();
  m_listener.Progress(0);
  m_listener.BatchRunning(true);
}

void FileAnalysis::ShowAverageOnly() {
  if (!m_state.LongTermAvg) {
    m_state.LongTermAvg = true;
    m_listener.FrameDue();
  }
  if (m_state.FreeRun) {
    m_state.FreeRun = false;
    m_listener.FrameDue();
  }
}

void FileAnalysis::EndBatch() {
  // Unless kept for the caller's next batch, the threads and their ring serve one batch: the
  // window keeps none while it waits.
  m_foldThreads.reset();
  // Stops the timer; the listener words the rate in its own locale.
  static_cast<void>(ShowSliceRate(m_state));
  m_state.FileRunning = false;
  m_listener.Progress(0);
  m_state.AmpScale = LiveAmpScale(m_state.WindowSize);
  m_listener.BatchRunning(false);
}

std::optional<std::string> FileAnalysis::Refusal(const SoundFileFormat& format, bool opened,
                                                 FileVerdict& verdict) const {
  // SampleRate is the rate the selection reads: its handler sets it.
  const FileCheckResult check =
      m_settings.anyFormat ? CheckAnyFormatFile(format, m_state.SampleRate, m_settings.channel)
                           : CheckSoundFile(format, m_state.SampleRate);
  verdict = check.verdict;
  if (check.verdict != FileVerdict::Refuse) return std::nullopt;
  const bool modeReads =
      !m_settings.anyFormat && opened && !m_settings.anyFormatHint.empty() &&
      CheckAnyFormatFile(format, m_state.SampleRate, m_settings.channel).verdict !=
          FileVerdict::Refuse;
  return modeReads ? WithAnyFormatHint(check.message, m_settings.anyFormatHint) : check.message;
}

bool FileAnalysis::AcceptFile(const SndfileReader& reader, bool opened, const std::string& path) {
  const SoundFileFormat& format = reader.Format();
  // A header that the checks refuse speaks first, also when the decoder refused the file.
  const bool checkable = opened || reader.HasDeclaredFormat();
  FileVerdict verdict = FileVerdict::Refuse;
  if (checkable) {
    if (const auto refusal = Refusal(format, opened, verdict)) {
      m_listener.FileError(path, *refusal);
      return false;
    }
  }
  if (!opened) {
    m_listener.FileError(path, OpenFailureMessage(reader.Error(), reader.ErrorReason()));
    return false;
  }
  if (format.framesKnown && format.frames == 0 && m_settings.refuseFilesWithoutSamples) {
    m_listener.FileError(path, NoSamplesMessage());
    return false;
  }
  // A cancelled batch winds down through its files without a switch, which would empty the
  // average computed up to the cancel.
  if (verdict == FileVerdict::SwitchRateAndAnalyze && m_state.FileRunning) {
    m_listener.RateSwitched(static_cast<int>(format.sampleRate));
    // The rebuild restarted the average at the empty level, which weighs as one slice.
    m_state.SliceCount = 1;
    m_state.AmpScale = FileAmpScale(m_state.WindowSize);
  }
  // The checks let a file of more channels through only with the front end's choice of one.
  if (format.channels > 2) m_state.Channel = static_cast<int16_t>(m_settings.channel);
  if (format.channels == 2) {
    m_state.Channel = static_cast<int16_t>(m_listener.AskChannel(path));
    if (m_state.Channel == 0) {
      m_state.FileRunning = false;
      return false;
    }
  }
  return true;
}

void FileAnalysis::AnalyzeSlices(SndfileReader& reader, const std::string& path, int fileN,
                                 int fileCount) {
  const int n = m_state.WindowSize;
  const SoundFileFormat& format = reader.Format();
  // A mono file starts at its first sample whatever an earlier stereo file left in Channel.
  const int channel = format.channels >= 2 ? m_state.Channel : 1;
  m_readsFloats = m_settings.anyFormat && format.bitsPerSample != 16;
  if (m_readsFloats) m_floatSamples.assign(static_cast<size_t>(n), 0.0f);
  if (!format.framesKnown) {
    AnalyzeStreamSlices(reader, path, channel);
    return;
  }
  const int64_t wholeSlices = format.frames / n;
  const auto fullSlices = static_cast<int32_t>(std::min<int64_t>(wholeSlices, INT32_MAX));
  const int rest = wholeSlices > INT32_MAX ? 0 : static_cast<int>(format.frames % n);
  const bool oneByOne = m_settings.drawsFrames || m_state.AveragedSliceObserver;
  const int threads = m_settings.threadsFitLength
                          ? ThreadsForLength(wholeSlices, n, m_settings.threads)
                          : m_settings.threads;
  const bool whole =
      threads <= 1 ? AnalyzeWholeSlices(reader, path, channel, fullSlices, fileN, fileCount)
      : oneByOne ? AnalyzeSliceBlocks(reader, path, channel, fullSlices, threads, fileN, fileCount)
                 : FoldSliceBlocks(reader, path, channel, fullSlices, threads, fileN, fileCount);
  if (!whole) return;
  if (rest >= 1) {
    const int got = ReadSamples(reader, channel, rest);
    if (reader.Error() == SoundFileError::ReadFailed) {
      ReportReadFault(reader.ErrorReason(), path);
      return;
    }
    AnalyzeLastSlice(got);
  }
  DrawNewestFrame();
  ReportDataShortOfHeader(reader, path);
}

bool FileAnalysis::AnalyzeWholeSlices(SndfileReader& reader, const std::string& path, int channel,
                                      int32_t slices, int fileN, int fileCount) {
  return m_readsFloats
             ? AnalyzeWholeSlicesAs<float>(reader, path, channel, slices, fileN, fileCount)
             : AnalyzeWholeSlicesAs<int16_t>(reader, path, channel, slices, fileN, fileCount);
}

template <class Sample>
bool FileAnalysis::AnalyzeWholeSlicesAs(SndfileReader& reader, const std::string& path, int channel,
                                        int32_t slices, int fileN, int fileCount) {
  const int n = m_state.WindowSize;
  // A file read at frames is read as the folding threads read it; any other through the
  // decoder a reader block at a time, the blocks every other way of reading it asks for. Either
  // way a mono file is read straight into the slices.
  std::optional<SlicesAtFrames<Sample>> atFrames;
  if (ReadsAtFrames(reader.DirectAccess(), m_readsFloats))
    atFrames.emplace(*reader.DirectAccess(), channel, n);
  const int perRead =
      atFrames ? WholeSlicesPerRead(n) : std::max(1, SndfileReader::BlockFrames / n);
  std::vector<Sample> block(static_cast<size_t>(perRead) * n);
  int32_t unread = slices, done = 0;
  bool fault = false;
  std::string reason;
  while (unread > 0) {
    int whole = 0;
    if (atFrames) {
      const int wanted = std::min(perRead, unread);
      whole = atFrames->ReadAt(done, std::span(block).first(static_cast<size_t>(wanted) * n));
      const std::optional<std::string> faultAt = atFrames->Fault();
      fault = faultAt.has_value();
      reason = faultAt.value_or("");
      unread = whole < wanted ? 0 : unread - wanted;
    } else {
      whole = ReadSlicesInto(reader, channel, std::span(block), perRead, n, unread, fault);
      if (fault) reason = reader.ErrorReason();
    }
    for (int s = 0; s < whole; ++s) {
      if (!m_state.FileRunning) {
        DrawNewestFrame();
        return false;
      }
      m_listener.Progress(ProgressPercent(++done, slices, fileN, fileCount));
      AnalyzeSlice(m_state, block.data() + static_cast<size_t>(s) * n, true);
      EndFullSlice();
    }
    if (fault) {
      ReportReadFault(reason, path);
      return false;
    }
  }
  if (atFrames && !reader.SkipTo(static_cast<int64_t>(slices) * n)) {
    ReportReadFault(reader.ErrorReason(), path);
    return false;
  }
  return true;
}

bool FileAnalysis::AnalyzeSliceBlocks(SndfileReader& reader, const std::string& path, int channel,
                                      int32_t slices, int threads, int fileN, int fileCount) {
  const int n = m_state.WindowSize;
  // A mono file is read straight into the chunk.
  const bool withPowers = m_state.Power.IsOn();
  SliceLevelThreads spectra(threads, n, m_state.WindowCoef.data(), m_state.AmpScale,
                            FoldChunkSlices(n), withPowers, SampleTypeRead());
  int32_t unread = slices;
  bool fault = false;  // the reading ended in a fault after the slices published
  // Reads on into every free chunk of the ring.
  const auto fillChunk = [&](auto chunk) {
    if (chunk.empty()) return false;
    const int whole =
        ReadSlicesInto(reader, channel, chunk, spectra.SlicesPerChunk(), n, unread, fault);
    if (whole > 0) spectra.Publish(whole);
    return true;
  };
  const auto fill = [&] {
    while (unread > 0 && !fault &&
           (m_readsFloats ? fillChunk(spectra.FreeFloatChunk()) : fillChunk(spectra.FreeChunk()))) {
    }
  };
  fill();
  int32_t folded = 0;
  while (spectra.AnyPublished()) {
    const std::span<const float> levels = spectra.Oldest();
    const std::span<const float> powers = spectra.OldestPowers();
    for (size_t at = 0; at < levels.size(); at += static_cast<size_t>(n / 2)) {
      if (!m_state.FileRunning) {
        DrawNewestFrame();
        return false;
      }
      m_listener.Progress(ProgressPercent(++folded, slices, fileN, fileCount));
      FoldFullSlice(levels.data() + at, withPowers ? powers.data() + at : nullptr);
    }
    spectra.Release();
    fill();
  }
  if (fault) {
    ReportReadFault(reader.ErrorReason(), path);
    return false;
  }
  return true;
}

bool FileAnalysis::FoldSliceBlocks(SndfileReader& reader, const std::string& path, int channel,
                                   int32_t slices, int threads, int fileN, int fileCount) {
  const int n = m_state.WindowSize;
  const auto bins = static_cast<size_t>(n / 2);
  PeakHold& peaks = m_state.Peaks;
  std::vector<float> maxima;
  if (peaks.IsOn())
    maxima = peaks.LevelsDb().size() == bins ? peaks.LevelsDb()
                                             : std::vector<float>(bins, PeakHold::EmptyDb);
  // A WAVE file of plain PCM or floats is read by the threads that compute it, side by side,
  // and so is a file whose decoder seeks exactly, each thread with a decoder of its own; any
  // other is read here, for its decoder reads in order.
  std::optional<SlicesAtFrames<int16_t>> threadsRead;
  std::optional<SlicesAtFrames<float>> threadsReadFloats;
  if (ReadsAtFrames(reader.DirectAccess(), m_readsFloats)) {
    if (m_readsFloats)
      threadsReadFloats.emplace(*reader.DirectAccess(), channel, n);
    else
      threadsRead.emplace(*reader.DirectAccess(), channel, n);
  }
  const bool readsAtFrames = threadsRead || threadsReadFloats;
  const SliceLevelThreads::Fold fold{.average = m_state.AvgSpectrum.data(),
                                     .maxima = maxima.empty() ? nullptr : maxima.data(),
                                     .firstWeight = m_state.SliceCount,
                                     .power = &m_state.Power};
  std::optional<std::span<const float>> decoded;
  if (!readsAtFrames && reader.SeeksExactly()) {
    decoded = m_readsFloats ? FoldDecodedAtFrames<float>(reader, channel, slices, threads, fold,
                                                         fileN, fileCount)
                            : FoldDecodedAtFrames<int16_t>(reader, channel, slices, threads, fold,
                                                           fileN, fileCount);
  }
  std::optional<std::string> fault;
  std::span<const float> newest = decoded.value_or(std::span<const float>());
  if (!decoded) {
    SliceLevelThreads& spectra =
        threadsReadFloats
            ? FoldThreads(threads, fold, threadsReadFloats->Reader())
            : FoldThreads(threads, fold,
                          threadsRead ? threadsRead->Reader() : SliceLevelThreads::ReadSlices{});
    if (readsAtFrames) {
      LetThreadsRead(spectra, slices, fileN, fileCount);
      fault = threadsRead ? threadsRead->Fault() : threadsReadFloats->Fault();
    } else if (ReadForThreads(spectra, reader, channel, slices, fileN, fileCount)) {
      fault = reader.ErrorReason();
    }
    newest = spectra.FinishFolding();
  }
  const auto folded = static_cast<int32_t>(HeldFoldThreads()->SlicesFolded());
  if (!newest.empty()) {
    std::copy(newest.begin(), newest.end(), m_state.RealOut.begin());
    peaks.HoldMaxima(maxima, folded);
    m_state.SliceCount += folded;
    m_lastFile.slices += folded;
    m_framePending = true;
  }
  if (fault) {
    ReportReadFault(*fault, path);
    return false;
  }
  if (!m_state.FileRunning) {
    DrawNewestFrame();
    return false;
  }
  if ((readsAtFrames || decoded) && !reader.SkipTo(static_cast<int64_t>(slices) * n)) {
    ReportReadFault(reader.ErrorReason(), path);
    return false;
  }
  return true;
}

template <class Sample>
std::optional<std::span<const float>> FileAnalysis::FoldDecodedAtFrames(
    SndfileReader& reader, int channel, int32_t slices, int threads,
    const SliceLevelThreads::Fold& fold, int fileN, int fileCount) {
  // The threads fold into copies: slices that turn out not to be the file's leave the average,
  // the held peaks and the power sums as they were, for the reading in order.
  const auto bins = static_cast<size_t>(m_state.WindowSize / 2);
  std::vector<double> average(fold.average, fold.average + bins);
  std::vector<float> maxima;
  if (fold.maxima) maxima.assign(fold.maxima, fold.maxima + bins);
  PowerAverage power = *fold.power;
  SlicesDecodedAtFrames<Sample> decoders(reader, channel, m_state.WindowSize);
  SliceLevelThreads& spectra = FoldThreads(threads,
                                           {.average = average.data(),
                                            .maxima = maxima.empty() ? nullptr : maxima.data(),
                                            .firstWeight = fold.firstWeight,
                                            .power = &power},
                                           decoders.Reader());
  LetThreadsRead(spectra, slices, fileN, fileCount);
  // Waits for every thread's last read, before the decoders close.
  const std::span<const float> newest = spectra.FinishFolding();
  if (decoders.Failed()) return std::nullopt;
  std::copy(average.begin(), average.end(), fold.average);
  std::copy(maxima.begin(), maxima.end(), fold.maxima);
  *fold.power = power;
  return newest;
}

template <class Read>
SliceLevelThreads& FileAnalysis::FoldThreads(int threads, const SliceLevelThreads::Fold& fold,
                                             Read read) {
  const int n = m_state.WindowSize;
  const float* window = m_state.WindowCoef.data();
  const bool withPowers = fold.power && fold.power->IsOn();
  KeptFoldThreads& held = HeldFoldThreads();
  if (held && held->Serves(threads, n, window, m_state.AmpScale, FoldChunkSlices(n), withPowers,
                           SampleTypeRead())) {
    held->Refold(fold, std::move(read));
    return *held;
  }
  held.reset();  // its threads end before the new ones start
  if constexpr (std::is_same_v<Read, SliceLevelThreads::ReadFloatSlices>)
    held.emplace(threads, n, window, m_state.AmpScale, FoldChunkSlices(n), fold, std::move(read));
  else
    held.emplace(threads, n, window, m_state.AmpScale, FoldChunkSlices(n), fold, std::move(read),
                 SampleTypeRead());
  return *held;
}

KeptFoldThreads& FileAnalysis::HeldFoldThreads() {
  return m_settings.keptThreads ? *m_settings.keptThreads : m_foldThreads;
}

void FileAnalysis::LetThreadsRead(SliceLevelThreads& threads, int32_t slices, int fileN,
                                  int fileCount) {
  threads.StartReading(static_cast<uint64_t>(slices));
  while (threads.HelpReading()) {
    const auto folded = static_cast<int32_t>(threads.SlicesFolded());
    m_listener.Progress(ProgressPercent(folded, slices, fileN, fileCount));
    m_listener.LetEventsRun();
    if (!m_state.FileRunning) threads.StopReading();
  }
}

bool FileAnalysis::ReadForThreads(SliceLevelThreads& threads, SndfileReader& reader, int channel,
                                  int32_t slices, int fileN, int fileCount) {
  const int n = m_state.WindowSize;
  int32_t unread = slices, published = 0;
  bool fault = false;
  while (unread > 0 && !fault && m_state.FileRunning) {
    const int whole = m_readsFloats
                          ? ReadSlicesInto(reader, channel, threads.HelpUntilFreeFloatChunk(),
                                           threads.SlicesPerChunk(), n, unread, fault)
                          : ReadSlicesInto(reader, channel, threads.HelpUntilFreeChunk(),
                                           threads.SlicesPerChunk(), n, unread, fault);
    if (whole > 0) threads.Publish(whole);
    published += whole;
    m_listener.Progress(ProgressPercent(published, slices, fileN, fileCount));
    m_listener.LetEventsRun();
  }
  return fault;
}

void FileAnalysis::AnalyzeStreamSlices(SndfileReader& reader, const std::string& path,
                                       int channel) {
  // The same slices as for a file of that length, without progress: the end shows only as a
  // slice that comes short, which is then the last slice.
  const int n = m_state.WindowSize;
  while (m_state.FileRunning) {
    const int got = ReadSamples(reader, channel, n);
    if (reader.Error() == SoundFileError::ReadFailed) {
      ReportReadFault(reader.ErrorReason(), path);
      return;
    }
    if (got < n) {
      if (got >= 1) AnalyzeLastSlice(got);
      break;
    }
    AnalyzeFullSlice();
  }
  DrawNewestFrame();
  if (m_state.FileRunning) ReportDataShortOfHeader(reader, path);
}

void FileAnalysis::ReportDataShortOfHeader(const SndfileReader& reader, const std::string& path) {
  // The samples present are all in the average, but they are not the recording the header
  // describes: the result must not pass for a complete one.
  if (const std::string shortfall = reader.DataShortOfHeader(); !shortfall.empty())
    ReportReadFault(shortfall, path);
}

SliceLevelThreads::SampleType FileAnalysis::SampleTypeRead() const {
  return m_readsFloats ? SliceLevelThreads::SampleType::Float
                       : SliceLevelThreads::SampleType::Int16;
}

void FileAnalysis::AnalyzeFullSlice() {
  if (m_readsFloats)
    AnalyzeSlice(m_state, m_floatSamples.data(), true);
  else
    AnalyzeSlice(m_state, true);
  EndFullSlice();
}

void FileAnalysis::FoldFullSlice(const float* levelsDb, const float* powers) {
  FoldSliceLevels(m_state, levelsDb, true, powers);
  EndFullSlice();
}

void FileAnalysis::EndFullSlice() {
  DrawWhenDue();
  ++m_state.SliceCount;
  ++m_lastFile.slices;
  m_listener.LetEventsRun();
}

void FileAnalysis::ReportReadFault(const std::string& reason, const std::string& path) {
  // The slice under way is incomplete and left out; the ones before it stay in the average.
  DrawNewestFrame();
  m_lastFile.readFault = true;
  m_listener.FileError(path, ReadFaultMessage(reason, m_lastFile.slices));
}

int FileAnalysis::ReadSamples(SndfileReader& reader, int channel, int count) {
  if (m_readsFloats) return reader.ReadChannel(channel, std::span(m_floatSamples).first(count));
  return reader.ReadChannel(channel, std::span(m_state.Samples).first(count));
}

void FileAnalysis::AnalyzeLastSlice(int count) {
  if (m_readsFloats)
    AnalyzeShortSlice(m_state, m_floatSamples.data(), count);
  else
    AnalyzeShortSlice(m_state, count);
  m_listener.FrameDue();
  m_lastFrame = m_settings.clock();
  m_framePending = false;
  ++m_state.SliceCount;
  ++m_lastFile.slices;
}

void FileAnalysis::DrawWhenDue() {
  if (!m_settings.drawsFrames) {
    m_framePending = true;
    return;
  }
  const auto now = m_settings.clock();
  if (!m_settings.drawEverySlice && now - m_lastFrame < FramePeriod) {
    m_framePending = true;
    return;
  }
  m_listener.FrameDue();
  m_lastFrame = now;
  m_framePending = false;
}

void FileAnalysis::DrawNewestFrame() {
  if (!m_framePending) return;
  // The count has grown since the slice; its frame shows the count it would have been drawn with.
  --m_state.SliceCount;
  m_listener.FrameDue();
  ++m_state.SliceCount;
  m_lastFrame = m_settings.clock();
  m_framePending = false;
}
