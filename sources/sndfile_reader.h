#pragma once
// Streaming reader of sound files (WAV in all its chunk layouts, RF64, AIFF, FLAC, W64 and the
// other formats libsndfile knows) for the file analysis, and of a WAV stream on standard input.
// The data is read in blocks of BlockFrames frames and handed out from the block in whatever
// slices the caller asks for, so that a slice costs no call into the system; only that block
// is held, so memory does not grow with the length of a file.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "direct_pcm.h"

struct sf_private_tag;  // libsndfile's SNDFILE

struct SoundFileFormat {
  int64_t sampleRate = 0;  // Hz
  // Width of one sample: in a WAVE file the bits per sample its fmt chunk declares (12 in
  // 2-byte blocks is 12); otherwise as the format stores or decodes it: 8 (8-bit PCM, mu-law,
  // A-law), 16, 24, 32 (32-bit PCM, float), 64 (double); 16 also for 16-bit ALAC, DWVW and
  // DPCM, 4 for the ADPCMs; 0 for formats without a sample width (GSM 6.10, Vorbis, Opus, MPEG).
  int32_t bitsPerSample = 0;
  int32_t channels = 0;
  int64_t frames = 0;  // samples per channel in the data, as found in the file, not the header
  // False for a stream, and for a file that does not tell its length (a FLAC stream written
  // without its sample count), whose end shows only when it comes: frames is then 0.
  bool framesKnown = true;
};

// The path that names standard input, as on a command line.
inline constexpr const char* StandardInputPath = "-";

enum class SoundFileError {
  None,
  CannotOpen,    // the system refused to open the path, or it names no regular file
  NotSoundFile,  // opened, but not a format libsndfile reads
  ReadFailed,    // a read failed, or the data ended before the frames found at the open
};

class WavStream;
struct DeclaredWavFormat;

// Why the reader refuses the kind of file at path (a folder, or a pipe, character device or
// socket, whose open or reads could wait on someone else); empty for a regular file, a block
// device and a path that cannot be looked at. Looks at the path without opening it.
std::string FileKindRefusal(const std::string& path);

class SndfileReader {
 public:
  SndfileReader();
  ~SndfileReader();
  SndfileReader(const SndfileReader&) = delete;
  SndfileReader& operator=(const SndfileReader&) = delete;

  // Opens the file for reading from its first frame, closing any file open before. Only regular
  // files and block devices are opened (a pipe, terminal or socket is refused without waiting).
  // StandardInputPath reads standard input: a redirected file as a file, a pipe, socket or
  // device as a WAV stream (16-bit PCM, read once, its length unknown: see wav_stream.h); a
  // terminal is refused.
  // On failure returns false, and Error() and ErrorReason() (the system's or libsndfile's text)
  // say why.
  // The rate, bits and channels of a WAVE file come from its fmt chunk, also when libsndfile
  // refuses the file: then HasDeclaredFormat() is true and Format() holds them, with 0 frames.
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return m_file != nullptr || m_stream != nullptr; }

  const SoundFileFormat& Format() const { return m_format; }
  bool HasDeclaredFormat() const { return m_hasDeclaredFormat; }
  SoundFileError Error() const { return m_error; }
  const std::string& ErrorReason() const { return m_errorReason; }

  // Frames read from the file or stream at a time (fewer for files of more than 16 channels,
  // so that a block stays within 1 MiB).
  static constexpr int BlockFrames = 32768;

  // Reads the next out.size() frames and writes the samples of `channel` (1 = first) into out
  // as signed 16-bit values (16-bit PCM gives the stored values unchanged). Returns the number
  // written: fewer than out.size() at the end of the data or after a fault, 0 when nothing is
  // open or the channel does not exist. A fault (the library's or the system's read error, or
  // a file's data that ends before Format().frames) sets Error() to ReadFailed and
  // ErrorReason() once the frames before it are handed out; a stream's data ends where the
  // stream ends.
  int ReadChannel(int channel, std::span<int16_t> out);
  // The same as floats on the 16-bit full scale (32768 times the value libsndfile normalises to
  // plus or minus 1), so that a full-scale sinusoid reads alike at every depth and 16-bit PCM
  // gives its stored values exactly. One open file is read in one of the two forms only.
  int ReadChannel(int channel, std::span<float> out);

  // Once the data has ended without a fault (ReadChannel came short of a request): why it
  // holds fewer frames than the header of a WAVE file of 16-bit PCM (or a WAV stream) declares,
  // "The data ended after X of the Y samples its header declares"; empty when it holds them
  // all, or the header declares no size (0 or 0xFFFFFFFF, a streaming writer's). A file's data
  // is what the open found there, also when the file grows later; a stream's, what it
  // delivered.
  std::string DataShortOfHeader() const;

  // For a WAVE file of plain 16-, 24- or 32-bit PCM or of floats in the host's byte order,
  // where its frames lie, to be read at any frame from any thread while it stays open and
  // ReadChannel is not called; nothing for any other file and for a stream.
  const std::optional<DirectPcm>& DirectAccess() const { return m_direct; }
  // The next ReadChannel of a file starts at frame (at most Format().frames), as if the frames
  // before it were read; false, with the reason as for a read fault, when the file cannot seek.
  bool SkipTo(int64_t frame);
  // The frame the next ReadChannel starts at.
  int64_t NextFrame() const { return m_framesRead; }

  // Whether the decoder of this file gives at any frame SkipTo reaches the samples of reading
  // it in order from its start, at the cost of a seek: a file (not a stream) of PCM, floats,
  // mu-law or A-law in any container, or FLAC, whose frames decode each on its own. Lossy and
  // adaptive codecs carry state from frame to frame and are read in order only.
  bool SeeksExactly() const;
  // Opens a decoder of its own on the file `other` has open, through positioned reads of the
  // same descriptor, so that both read side by side and a path renamed meanwhile changes
  // nothing; false when other seeks not exactly, or this decoder finds another format. It
  // must be closed before other is.
  bool OpenBeside(const SndfileReader& other);

 private:
  // A read-only descriptor of a regular file or block device, or -1 after Refuse.
  int OpenReadable(const std::string& path);
  bool OpenDescriptor(int descriptor);
  bool OpenStandardInput();
  bool OpenStream();
  void TakeDeclaredFormat(const DeclaredWavFormat& declared);
  template <class Sample>
  int ReadChannelAs(int channel, std::span<Sample> out);
  // Reads up to `frames` frames of every stored channel into out from the file or stream;
  // a short count or an error ends the data, and an error is kept in m_pendingFault.
  int Pull(int16_t* out, int frames);
  // After the decoder's read of a direct 16-bit file failed with got of `frames` frames into
  // out: reads the frames after those up to the fault straight from the file; returns how many.
  int ReadOnAfterFault(int16_t* out, int got, int frames);
  int Pull(float* out, int frames);
  // Whether the count of a Pull ended the data (a short count or a kept error).
  int EndDataWhenShort(int got, int frames);
  // The next block into m_block or m_floatBlock; false when the data has ended.
  template <class Sample>
  bool Refill(std::vector<Sample>& block);
  int Refuse(const std::string& reason);  // CannotOpen for the reason; returns -1
  // A request the data could not fill: the kept error, or data that ended before the frames
  // found at the open, becomes Error() ReadFailed.
  void ReportShortRead();

  struct PositionedFile;

  sf_private_tag* m_file = nullptr;
  int m_descriptor = -1;  // of m_file, which libsndfile closes, unless opened beside another
  int m_sfFormat = 0;     // libsndfile's format of m_file: container and encoding
  std::unique_ptr<PositionedFile> m_beside;  // what a decoder opened beside another reads
  std::unique_ptr<WavStream> m_stream;
  SoundFileFormat m_format;
  std::optional<DirectPcm> m_direct;
  std::optional<int64_t> m_declaredFrames;  // by the header, when it declares a size
  bool m_hasDeclaredFormat = false;
  int m_channelsStored = 0;    // the channels of each frame libsndfile delivers
  int64_t m_framesRead = 0;    // frames handed out
  int64_t m_framesPulled = 0;  // frames taken from the file or stream, where its next read starts
  SoundFileError m_error = SoundFileError::None;
  std::string m_errorReason;
  std::vector<int16_t> m_block;               // frames of every stored channel, as read
  std::vector<float> m_floatBlock;            // the same when read as floats
  int m_blockFrames = 0;                      // frames in m_block
  int m_blockUsed = 0;                        // of those, handed out
  bool m_dataEnded = false;                   // a read came short or failed: nothing more is read
  std::optional<std::string> m_pendingFault;  // the error that ended the data
};
