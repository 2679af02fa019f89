#pragma once
// Long-term average spectrum of sound files: the File command, drops and batches. A batch is
// one or more files analysed into one common average, slice after slice with no pacing, under
// the file scale (20 dB below the live scale). Runs on the caller's thread; the listener's
// event processing between slices is where Cancel and the stereo chooser reach it.
#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analyzer_state.h"
#include "file_batch_listener.h"
#include "file_checks.h"
#include "slice_level_threads.h"

class SndfileReader;

// Folding threads that a caller keeps from one batch to its next (a job's files, a batch
// each), so that their threads, plans and ring are made once.
using KeptFoldThreads = std::optional<SliceLevelThreads>;

class FileAnalysis {
 public:
  using Clock = std::function<std::chrono::nanoseconds()>;
  // A frame is due after a slice only when this much time has passed since the last one (or
  // after every slice when drawEverySlice is set), and always for the newest slice when a
  // file's slices end: one screen update per display refresh.
  static constexpr std::chrono::milliseconds FramePeriod{16};

  struct Settings {
    // A picture that must not depend on the machine's speed takes every frame, since a frame's
    // average line starts where the previous frame's ended.
    bool drawEverySlice = false;
    // Whether the listener draws frames at all; without, the slices need nothing between them,
    // the pacing asks no clock, and the threads fold the slices too.
    bool drawsFrames = true;
    // A file that holds no samples is refused instead of analysed into an unchanged average.
    bool refuseFilesWithoutSamples = false;
    // A monotonic time for the frame pacing; steady_clock when empty.
    Clock clock = {};
    // Threads that compute the spectra of a file's whole slices (not a stream's). Each bin
    // still takes the slices in order, so the result is the same to the bit for every count:
    // on the caller's thread one slice after the other when frames are drawn or an observer
    // sees the slices, else on the threads by bin ranges, with Cancel and the events between
    // chunks of slices. 1 is the one-thread loop of the window.
    int threads = 1;
    // The any-format mode: files at any rate the checks of CheckAnyFormatFile allow, in any
    // sample format the reader decodes, read as floats on the 16-bit full scale (16-bit PCM
    // still as 16-bit values, with the same bits).
    bool anyFormat = false;
    // The channel the front end has chosen for every file (1 = first), or 0 when it asks
    // (AskChannel); in the any-format mode a file of more than two channels needs one.
    int channel = 0;
    // Outside the mode, the front end's words on how the mode would read a file the checks
    // refuse; added to each such refusal as its last paragraph (nothing when empty).
    std::string anyFormatHint = {};
    // A file takes only ThreadsForLength of them.
    bool threadsFitLength = false;
    // Where the folding threads stay after the batch, for the caller's next one; unless given,
    // the batch's own, which end with it.
    KeptFoldThreads* keptThreads = nullptr;
  };

  // The slices of a chunk the folding threads hand out, at N = n.
  static int FoldChunkSlices(int n);
  // The slices one thread reads at once from a file read at frames (a WAVE file of plain PCM
  // or floats).
  static int WholeSlicesPerRead(int n);
  // The threads a file of `slices` whole slices of n samples is worth, at most `threads` and at
  // least 1: one for each chunk of slices the threads hand out, counted to the nearest.
  static int ThreadsForLength(int64_t slices, int n, int threads);

  FileAnalysis(AnalyzerState& state, FileBatchListener& listener, Settings settings);

  // A batch of one file, as the File command starts it once the file is chosen.
  void AnalyzeFile(const std::string& path);
  // The Cancel command: the running file ends at its next full slice, and the rest of the
  // batch is wound down (each remaining file still opened and checked, no rate switched).
  void Cancel();
  // Analyses the dropped paths as one batch in their order; a folder is skipped (the batch still
  // ends with the last entry). Does nothing while a batch or a live capture runs.
  void Drop(const std::vector<std::string>& paths);
  // Analyses the file at path as file fileN (from 1) of a batch of fileCount: fileN 1 starts
  // the batch, fileN == fileCount ends it. Callers set FileRunning before the batch.
  void StaticFileGet(const std::string& path, int fileN, int fileCount);

  // What the last file of StaticFileGet or a drop gave the average.
  struct FileResult {
    int32_t slices = 0;  // full and last slices of the file now in the average
    // The file could not be read to its end, or its data ended short of what its header
    // declares (reported as FileError).
    bool readFault = false;
  };
  const FileResult& LastFile() const { return m_lastFile; }

 private:
  // One position of a batch; a folder analyses nothing but still starts or ends the batch.
  void RunBatchEntry(const std::string& path, bool isFolder, int fileN, int fileCount);
  void BeginBatch();
  void EndBatch();
  // Open result, the checks, a rate switch and the stereo question; true when slices follow.
  bool AcceptFile(const SndfileReader& reader, bool opened, const std::string& path);
  void AnalyzeSlices(SndfileReader& reader, const std::string& path, int fileN, int fileCount);
  // The whole slices of a file of known length, slice after slice or in blocks whose spectra
  // the threads compute; false when they ended early (Cancel or a read fault, reported).
  bool AnalyzeWholeSlices(SndfileReader& reader, const std::string& path, int channel,
                          int32_t slices, int fileN, int fileCount);
  template <class Sample>
  bool AnalyzeWholeSlicesAs(SndfileReader& reader, const std::string& path, int channel,
                            int32_t slices, int fileN, int fileCount);
  bool AnalyzeSliceBlocks(SndfileReader& reader, const std::string& path, int channel,
                          int32_t slices, int threads, int fileN, int fileCount);
  // The threads also fold the slices, for when no frame and no observer needs them one by one.
  bool FoldSliceBlocks(SndfileReader& reader, const std::string& path, int channel, int32_t slices,
                       int threads, int fileN, int fileCount);
  // The threads decode the file at frames, each with a decoder of its own, and fold into
  // fold's targets; the newest levels (empty when no slice was folded), or nothing, with the
  // targets as they were, when the slices decoded are not those of the file read in order.
  template <class Sample>
  std::optional<std::span<const float>> FoldDecodedAtFrames(SndfileReader& reader, int channel,
                                                            int32_t slices, int threads,
                                                            const SliceLevelThreads::Fold& fold,
                                                            int fileN, int fileCount);
  // The batch's folding threads, made for the first file that needs them and again only for a
  // file that needs others (another sample type, count or window), set to fold this file.
  template <class Read>
  SliceLevelThreads& FoldThreads(int threads, const SliceLevelThreads::Fold& fold, Read read);
  // The threads read the slices themselves, until all are folded or the user stops.
  void LetThreadsRead(SliceLevelThreads& threads, int32_t slices, int fileN, int fileCount);
  // This thread reads the slices for the threads; true when a read fault ended them.
  bool ReadForThreads(SliceLevelThreads& threads, SndfileReader& reader, int channel,
                      int32_t slices, int fileN, int fileCount);
  // A stream's slices as they arrive, its length unknown until it ends.
  void AnalyzeStreamSlices(SndfileReader& reader, const std::string& path, int channel);
  void ReportReadFault(const std::string& reason, const std::string& path);
  // After the file's or stream's last slice: a read fault when its data ended short of what
  // its header declares.
  void ReportDataShortOfHeader(const SndfileReader& reader, const std::string& path);
  // Reads count samples of the channel into Samples; returns how many the data still held.
  int ReadSamples(SndfileReader& reader, int channel, int count);
  // Samples holds N new samples: window, transform, frame, count, events.
  void AnalyzeFullSlice();
  // A full slice whose levels (and, for an on power average, powers) were computed on another
  // thread.
  void FoldFullSlice(const float* levelsDb, const float* powers);
  // Frame, count and events after a full slice.
  void EndFullSlice();
  void AnalyzeLastSlice(int count);
  // Average trace on, free-run trace off; a frame is due after each switch that changes.
  void ShowAverageOnly();
  void DrawWhenDue();
  void DrawNewestFrame();

  // The refusal of the checks that apply, or none; with the hint where the mode would read it.
  std::optional<std::string> Refusal(const SoundFileFormat& format, bool opened,
                                     FileVerdict& verdict) const;

  AnalyzerState& m_state;
  FileBatchListener& m_listener;
  Settings m_settings;
  SliceLevelThreads::SampleType SampleTypeRead() const;
  // The file is read as floats, into m_floatSamples rather than Samples.
  bool m_readsFloats = false;
  KeptFoldThreads m_foldThreads;  // without keptThreads
  KeptFoldThreads& HeldFoldThreads();
  std::vector<float> m_floatSamples;
  std::chrono::nanoseconds m_lastFrame;
  bool m_framePending = false;
  FileResult m_lastFile;
};
