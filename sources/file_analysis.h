#pragma once
// Long-term average spectrum of sound files: the File command, drops and batches. A batch is
// one or more files analysed into one common average, slice after slice with no pacing, under
// the file scale (20 dB below the live scale). Runs on the caller's thread; the host's event
// processing between slices is where Cancel and the stereo chooser reach it.
#include <chrono>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "analyzer_state.h"
#include "file_analysis_host.h"

class SndfileReader;

class FileAnalysis {
 public:
  using Clock = std::function<std::chrono::nanoseconds()>;
  // A frame is drawn after a slice only when this much time has passed since the last one (or
  // after every slice when the host draws every slice), and always for the newest slice when a
  // file's slices end: one screen update per display refresh.
  static constexpr std::chrono::milliseconds FramePeriod{16};

  // clock: a monotonic time for the frame pacing; steady_clock when empty.
  FileAnalysis(AnalyzerState& state, FileAnalysisHost& host, Clock clock = {});

  // The File command: Cancel while a batch runs; otherwise asks for a file and analyses it as a
  // batch of one.
  void FileCommand();
  // The File command's key: does nothing while a batch or a live capture runs.
  void FileKey();
  // Analyses the dropped paths as one batch in their order; a folder is skipped (the batch still
  // ends with the last entry). Does nothing while a batch or a live capture runs.
  void Drop(const std::vector<std::string>& paths);
  // Analyses the file at path as file fileN (from 1) of a batch of fileCount: fileN 1 starts
  // the batch, fileN == fileCount ends it. Callers set FileRunning and the "Cancel" caption.
  void StaticFileGet(const std::string& path, int fileN, int fileCount);

  // What the last file of StaticFileGet or a drop gave the average.
  struct FileResult {
    int32_t slices = 0;      // full and last slices of the file now in the average
    bool readFault = false;  // the file could not be read to its end (reported to the host)
  };
  const FileResult& LastFile() const { return m_lastFile; }

 private:
  // One position of a batch; a null path (a folder) analyses nothing but still starts or ends
  // the batch.
  void RunBatchEntry(const std::string* path, int fileN, int fileCount);
  void BeginBatch();
  void EndBatch();
  // Open result, the checks, a rate switch and the stereo question; true when slices follow.
  bool AcceptFile(const SndfileReader& reader, bool opened, const std::string& path);
  void AnalyseSlices(SndfileReader& reader, const std::string& path, int fileN, int fileCount);
  // A stream's slices as they arrive, its length unknown until it ends.
  void AnalyseStreamSlices(SndfileReader& reader, const std::string& path, int channel);
  void ReportReadFault(const SndfileReader& reader, const std::string& path);
  // Reads count samples of the channel into Samples; returns how many the data still held.
  int ReadSamples(SndfileReader& reader, int channel, int count);
  // Samples holds N new samples: window, transform, frame, count, events.
  void AnalyseFullSlice();
  void AnalyseLastSlice(int count);
  void DrawWhenDue();
  void DrawNewestFrame();

  AnalyzerState& m_state;
  FileAnalysisHost& m_host;
  Clock m_clock;
  std::chrono::nanoseconds m_lastFrame;
  bool m_framePending = false;
  FileResult m_lastFile;
};
