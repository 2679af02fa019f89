#include "sndfile_reader.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <type_traits>

#include "wav_fmt_chunk.h"
#include "wav_stream.h"

namespace {

// libsndfile keeps the error of a failed open in one process-wide place, rewritten by every
// open: opening and reading that error under one lock keeps each thread's reason its own.
std::mutex OpenMutex;

// Opening a named pipe waits for a writer and a terminal's reads wait for a key: only regular
// files and block devices are read, so that an open or a read never waits on someone else.
// Returns the reason for any other kind of file, empty for a readable kind.
std::string KindRefusal(mode_t mode) {
  if (S_ISREG(mode) || S_ISBLK(mode)) return {};
  if (S_ISDIR(mode)) return "This is a folder, not a file";
  if (S_ISFIFO(mode)) return "This is a named pipe (FIFO), not a file";
  if (S_ISCHR(mode)) return "This is a character device, not a file";
  if (S_ISSOCK(mode)) return "This is a socket, not a file";
  return "This is not a regular file";
}

int BitsOfSubtype(int subtype) {
  switch (subtype) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
    case SF_FORMAT_DPCM_8:
      return 8;
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_DWVW_16:
    case SF_FORMAT_DPCM_16:
    case SF_FORMAT_ALAC_16:
      return 16;
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_DWVW_24:
    case SF_FORMAT_ALAC_24:
      return 24;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_ALAC_32:
      return 32;
    case SF_FORMAT_DOUBLE:
      return 64;
    case SF_FORMAT_DWVW_12:
      return 12;
    case SF_FORMAT_ALAC_20:
      return 20;
    case SF_FORMAT_IMA_ADPCM:
    case SF_FORMAT_MS_ADPCM:
    case SF_FORMAT_VOX_ADPCM:
    case SF_FORMAT_G721_32:
    case SF_FORMAT_NMS_ADPCM_32:
      return 4;
    case SF_FORMAT_G723_24:
    case SF_FORMAT_NMS_ADPCM_24:
      return 3;
    case SF_FORMAT_G723_40:
      return 5;
    case SF_FORMAT_NMS_ADPCM_16:
      return 2;
    default:
      return 0;
  }
}

ReadAt PositionedReads(int descriptor) {
  return [descriptor](uint64_t offset, std::span<uint8_t> buffer) {
    return ReadBytesAt(descriptor, offset, buffer.data(), buffer.size()).bytes;
  };
}

std::optional<DeclaredWavFormat> DeclaredFormatOf(int descriptor) {
  return ReadWavFmtChunk(PositionedReads(descriptor));
}

constexpr uint16_t PcmTag = 1;
constexpr uint16_t FloatTag = 3;

struct StoredEncoding {
  PcmEncoding encoding;
  uint16_t formatTag;
  int bits;
};

// The encodings read straight from the file, by libsndfile's subtype.
std::optional<StoredEncoding> StoredEncodingOf(int subtype) {
  switch (subtype) {
    case SF_FORMAT_PCM_16:
      return StoredEncoding{PcmEncoding::Int16, PcmTag, 16};
    case SF_FORMAT_PCM_24:
      return StoredEncoding{PcmEncoding::Int24, PcmTag, 24};
    case SF_FORMAT_PCM_32:
      return StoredEncoding{PcmEncoding::Int32, PcmTag, 32};
    case SF_FORMAT_FLOAT:
      return StoredEncoding{PcmEncoding::Float32, FloatTag, 32};
    case SF_FORMAT_DOUBLE:
      return StoredEncoding{PcmEncoding::Float64, FloatTag, 64};
    default:
      return std::nullopt;
  }
}

// The data chunk of a WAVE file of 16-, 24- or 32-bit PCM or of floats as the chunk walk finds
// it, when the decoder stands at its first sample once open, so that both met the same chunk;
// nothing for any other file.
std::optional<WavStreamHeader> PcmDataChunkOf(int descriptor, const SF_INFO& info) {
  const int container = info.format & SF_FORMAT_TYPEMASK;
  const std::optional<StoredEncoding> stored = StoredEncodingOf(info.format & SF_FORMAT_SUBMASK);
  if (!stored ||
      (container != SF_FORMAT_WAV && container != SF_FORMAT_WAVEX && container != SF_FORMAT_RF64))
    return {};
  const WavStreamHeader header = ReadWavStreamHeader(PositionedReads(descriptor));
  const off_t decoderAt = ::lseek(descriptor, 0, SEEK_CUR);
  if (!header.format || header.formatTag != stored->formatTag ||
      header.format->bitsPerSample != stored->bits || header.format->channels != info.channels ||
      !header.dataOffset || decoderAt < 0 || static_cast<uint64_t>(decoderAt) != *header.dataOffset)
    return {};
  return header;
}

// Such a file in the host's byte order: its frames are the bytes of its data.
std::optional<DirectPcm> DirectPcmOf(int descriptor, const SF_INFO& info,
                                     const std::optional<WavStreamHeader>& chunk) {
  if constexpr (std::endian::native != std::endian::little) return {};
  if (!chunk || chunk->bigEndian) return {};
  return DirectPcm{.descriptor = descriptor,
                   .dataOffset = *chunk->dataOffset,
                   .channels = info.channels,
                   .frames = std::max<sf_count_t>(info.frames, 0),
                   .encoding = StoredEncodingOf(info.format & SF_FORMAT_SUBMASK)->encoding};
}

// The frames the data chunk declares, an RF64 file's in its ds64 chunk; nothing for a size of 0
// or 0xFFFFFFFF, which a streaming writer leaves there.
std::optional<int64_t> DeclaredFramesOf(const WavStreamHeader& chunk, int channels) {
  constexpr uint64_t UnknownSize = 0xFFFFFFFF;
  const uint64_t bytes = chunk.dataSize == UnknownSize && chunk.ds64DataSize != 0
                             ? chunk.ds64DataSize
                             : chunk.dataSize;
  const uint64_t sampleBytes = chunk.format ? chunk.format->bitsPerSample / 8u : 2u;
  if (bytes == 0 || bytes == UnknownSize || channels < 1 || sampleBytes == 0) return {};
  return static_cast<int64_t>(bytes / (sampleBytes * static_cast<uint64_t>(channels)));
}

// The subtypes whose samples each decode on their own, and FLAC's, whose frames do.
bool SeeksExactly(int format) {
  if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC) return true;
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
      return true;
    default:
      return false;
  }
}

}  // namespace

// A file as libsndfile's virtual I/O sees it: positioned reads of a descriptor another decoder
// holds, at an offset of this decoder's own. A failed read reads as the end of the file; the
// decoder in order then gives the reason.
struct SndfileReader::PositionedFile {
  int descriptor;
  sf_count_t length;
  sf_count_t offset = 0;

  static PositionedFile& Of(void* user) { return *static_cast<PositionedFile*>(user); }
  static sf_count_t Length(void* user) { return Of(user).length; }
  static sf_count_t Seek(sf_count_t offset, int whence, void* user) {
    PositionedFile& file = Of(user);
    const sf_count_t base = whence == SEEK_CUR ? file.offset : whence == SEEK_END ? file.length : 0;
    if (base + offset < 0) return -1;
    file.offset = base + offset;
    return file.offset;
  }
  static sf_count_t Read(void* into, sf_count_t count, void* user) {
    PositionedFile& file = Of(user);
    if (count <= 0 || file.offset < 0) return 0;
    const BytesRead read = ReadBytesAt(file.descriptor, static_cast<uint64_t>(file.offset), into,
                                       static_cast<size_t>(count));
    file.offset += static_cast<sf_count_t>(read.bytes);
    return static_cast<sf_count_t>(read.bytes);
  }
  static sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
  static sf_count_t Tell(void* user) { return Of(user).offset; }
};

std::string FileKindRefusal(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? KindRefusal(info.st_mode) : std::string();
}

SndfileReader::SndfileReader() = default;
SndfileReader::~SndfileReader() { Close(); }

bool SndfileReader::Open(const std::string& path) {
  Close();
  m_error = SoundFileError::None;
  m_errorReason.clear();
  if (path == StandardInputPath) return OpenStandardInput();
  const int descriptor = OpenReadable(path);
  return descriptor >= 0 && OpenDescriptor(descriptor);
}

bool SndfileReader::OpenDescriptor(int descriptor) {
  const std::optional<DeclaredWavFormat> declared = DeclaredFormatOf(descriptor);
  if (declared) TakeDeclaredFormat(*declared);
  SF_INFO info{};
  {
    // The descriptor passes to libsndfile here, which closes it on a refusal as well as in
    // sf_close, so it is closed exactly once on every path.
    const std::lock_guard lock(OpenMutex);
    m_file = sf_open_fd(descriptor, SFM_READ, &info, SF_TRUE);
    if (m_file == nullptr) m_errorReason = sf_strerror(nullptr);
  }
  if (m_file == nullptr) {
    m_error = SoundFileError::NotSoundFile;
    return false;
  }
  m_descriptor = descriptor;
  m_sfFormat = info.format;
  m_channelsStored = info.channels;
  // A walk that met another fmt chunk than the decoder did (behind a ds64 chunk whose size
  // the decoder reads otherwise, say) says nothing about what will be decoded.
  const bool declaredIsDecoded =
      declared && declared->channels == info.channels && declared->sampleRate == info.samplerate;
  m_hasDeclaredFormat = declaredIsDecoded;
  if (!declaredIsDecoded) {
    m_format.sampleRate = info.samplerate;
    m_format.bitsPerSample = BitsOfSubtype(info.format & SF_FORMAT_SUBMASK);
    m_format.channels = info.channels;
  }
  // libsndfile's length for a file that does not tell it (a FLAC stream whose writer could not
  // go back to fill in its sample count): such a file is read to its end, as a stream is.
  if (info.frames == SF_COUNT_MAX) {
    m_format.framesKnown = false;
    info.frames = 0;
  }
  m_format.frames = std::max<sf_count_t>(info.frames, 0);
  const std::optional<WavStreamHeader> chunk = PcmDataChunkOf(descriptor, info);
  m_direct = DirectPcmOf(descriptor, info, chunk);
  if (chunk) m_declaredFrames = DeclaredFramesOf(*chunk, info.channels);
  return true;
}

bool SndfileReader::SeeksExactly() const { return m_file != nullptr && ::SeeksExactly(m_sfFormat); }

bool SndfileReader::OpenBeside(const SndfileReader& other) {
  Close();
  m_error = SoundFileError::None;
  m_errorReason.clear();
  if (!other.SeeksExactly()) return false;
  struct stat status {};
  if (::fstat(other.m_descriptor, &status) != 0) {
    Refuse(std::strerror(errno));
    return false;
  }
  m_beside = std::make_unique<PositionedFile>(
      PositionedFile{.descriptor = other.m_descriptor, .length = status.st_size});
  SF_VIRTUAL_IO io{.get_filelen = PositionedFile::Length,
                   .seek = PositionedFile::Seek,
                   .read = PositionedFile::Read,
                   .write = PositionedFile::Write,
                   .tell = PositionedFile::Tell};
  SF_INFO info{};
  {
    const std::lock_guard lock(OpenMutex);
    m_file = sf_open_virtual(&io, SFM_READ, &info, m_beside.get());
    if (m_file == nullptr) m_errorReason = sf_strerror(nullptr);
  }
  if (m_file == nullptr ||
      (info.format != other.m_sfFormat || info.channels != other.m_channelsStored ||
       std::max<sf_count_t>(info.frames, 0) != other.m_format.frames)) {
    Close();
    m_error = SoundFileError::NotSoundFile;
    return false;
  }
  m_sfFormat = info.format;
  m_channelsStored = info.channels;
  m_format = other.m_format;
  return true;
}

bool SndfileReader::OpenStandardInput() {
  struct stat info {};
  std::string refusal;
  if (::fstat(STDIN_FILENO, &info) != 0) {
    refusal = std::strerror(errno);
  } else if (S_ISREG(info.st_mode) || S_ISBLK(info.st_mode)) {
    // A redirected file is a file; libsndfile closes what it is given, so it gets a copy.
    const int descriptor = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    if (descriptor >= 0) return OpenDescriptor(descriptor);
    refusal = std::strerror(errno);
  } else if (::isatty(STDIN_FILENO) != 0) {
    // Its reads would wait for keys, which are not sound.
    refusal = "Standard input is a terminal, not a WAV stream";
  } else if (S_ISDIR(info.st_mode)) {
    refusal = KindRefusal(info.st_mode);
  } else {
    return OpenStream();
  }
  Refuse(refusal);
  return false;
}

bool SndfileReader::OpenStream() {
  m_stream = std::make_unique<WavStream>();
  const bool opened = m_stream->Open(STDIN_FILENO);
  if (const auto& declared = m_stream->Declared()) TakeDeclaredFormat(*declared);
  m_format.framesKnown = false;
  if (!opened) {
    m_error = m_stream->Failed() ? SoundFileError::CannotOpen : SoundFileError::NotSoundFile;
    m_errorReason = m_stream->Problem();
    m_stream.reset();
    return false;
  }
  m_channelsStored = m_stream->Channels();
  m_declaredFrames = m_stream->DeclaredFrames();
  return true;
}

void SndfileReader::TakeDeclaredFormat(const DeclaredWavFormat& declared) {
  m_hasDeclaredFormat = true;
  m_format.sampleRate = declared.sampleRate;
  m_format.bitsPerSample = declared.bitsPerSample;
  m_format.channels = declared.channels;
}

int SndfileReader::OpenReadable(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return Refuse(std::strerror(errno));
  if (auto refusal = KindRefusal(info.st_mode); !refusal.empty()) return Refuse(refusal);
  // Non-blocking, in case the path was swapped for a pipe since the test; checked again below.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) return Refuse(std::strerror(errno));
  std::string refusal;
  if (::fstat(descriptor, &info) != 0)
    refusal = std::strerror(errno);
  else
    refusal = KindRefusal(info.st_mode);
  if (refusal.empty() && ::fcntl(descriptor, F_SETFL, 0) != 0) refusal = std::strerror(errno);
  if (refusal.empty()) return descriptor;
  ::close(descriptor);
  return Refuse(refusal);
}

int SndfileReader::Refuse(const std::string& reason) {
  m_error = SoundFileError::CannotOpen;
  m_errorReason = reason;
  return -1;
}

void SndfileReader::Close() {
  if (m_file != nullptr) sf_close(m_file);
  m_file = nullptr;
  m_descriptor = -1;
  m_sfFormat = 0;
  m_beside.reset();
  m_stream.reset();
  m_format = SoundFileFormat{};
  m_direct.reset();
  m_declaredFrames.reset();
  m_hasDeclaredFormat = false;
  m_channelsStored = 0;
  m_framesRead = 0;
  m_framesPulled = 0;
  m_block.clear();
  m_block.shrink_to_fit();
  m_floatBlock.clear();
  m_floatBlock.shrink_to_fit();
  m_blockFrames = 0;
  m_blockUsed = 0;
  m_dataEnded = false;
  m_pendingFault.reset();
}

int SndfileReader::ReadChannel(int channel, std::span<int16_t> out) {
  return ReadChannelAs(channel, out);
}

int SndfileReader::ReadChannel(int channel, std::span<float> out) {
  return ReadChannelAs(channel, out);
}

template <class Sample>
int SndfileReader::ReadChannelAs(int channel, std::span<Sample> out) {
  std::vector<Sample>& block = [this]() -> std::vector<Sample>& {
    if constexpr (std::is_same_v<Sample, float>)
      return m_floatBlock;
    else
      return m_block;
  }();
  const int channels = m_channelsStored;
  if (!IsOpen() || channel < 1 || channel > channels || out.empty()) return 0;
  const auto wanted = static_cast<int>(std::min<size_t>(out.size(), INT32_MAX));
  int done = 0;
  while (done < wanted) {
    if (m_blockUsed == m_blockFrames) {
      // A mono request of a block or more skips the copy through the block. It still asks for
      // a block at a time, so that the decoder is asked for the same blocks, at the same
      // frames, whatever the callers' requests: a fault then ends the data at the same frame.
      if (channels == 1 && wanted - done >= BlockFrames && !m_dataEnded) {
        const int got = Pull(out.data() + done, BlockFrames);
        done += got;
        if (got == 0) break;
        continue;
      }
      if (!Refill(block)) break;
    }
    const int take = std::min(wanted - done, m_blockFrames - m_blockUsed);
    const Sample* from = block.data() + static_cast<size_t>(m_blockUsed) * channels;
    if (channels == 1) {
      std::copy_n(from, take, out.data() + done);
    } else {
      for (int i = 0; i < take; ++i) out[done + i] = from[i * channels + channel - 1];
    }
    m_blockUsed += take;
    done += take;
  }
  m_framesRead += done;
  if (done < wanted) ReportShortRead();
  return done;
}

bool SndfileReader::SkipTo(int64_t frame) {
  if (m_file == nullptr) return false;
  m_blockUsed = 0;
  m_blockFrames = 0;
  m_dataEnded = false;
  m_pendingFault.reset();
  if (sf_seek(m_file, frame, SEEK_SET) != frame) {
    m_error = SoundFileError::ReadFailed;
    m_errorReason = sf_strerror(m_file);
    m_dataEnded = true;
    return false;
  }
  m_framesRead = frame;
  m_framesPulled = frame;
  return true;
}

template <class Sample>
bool SndfileReader::Refill(std::vector<Sample>& block) {
  m_blockUsed = 0;
  m_blockFrames = 0;
  if (m_dataEnded) return false;
  const int channels = m_channelsStored;
  const int frames = channels <= 16 ? BlockFrames : std::max(1, (1 << 19) / channels);
  block.resize(static_cast<size_t>(frames) * channels);
  m_blockFrames = Pull(block.data(), frames);
  return m_blockFrames > 0;
}

int SndfileReader::Pull(int16_t* out, int frames) {
  if (m_dataEnded) return 0;
  int got = 0;
  if (m_stream) {
    got = m_stream->ReadFrames(frames, std::span(out, static_cast<size_t>(frames) *
                                                          static_cast<size_t>(m_channelsStored)));
    if (m_stream->Failed()) m_pendingFault = m_stream->Problem();
  } else {
    got = static_cast<int>(sf_readf_short(m_file, out, frames));
    // libsndfile returns a short count for an error and for the end of the data alike.
    if (sf_error(m_file) != SF_ERR_NO_ERROR) {
      m_pendingFault = sf_strerror(m_file);
      if (m_direct && m_direct->encoding == PcmEncoding::Int16)
        got += ReadOnAfterFault(out, got, frames);
    }
  }
  m_framesPulled += got;
  return EndDataWhenShort(got, frames);
}

int SndfileReader::Pull(float* out, int frames) {
  if (m_dataEnded) return 0;
  const size_t samples = static_cast<size_t>(frames) * static_cast<size_t>(m_channelsStored);
  int got = 0;
  if (m_stream) {
    // A stream is 16-bit PCM: its values are the 16-bit full scale already.
    std::vector<int16_t> values(samples);
    got = Pull(values.data(), frames);
    std::copy_n(values.begin(), static_cast<size_t>(got) * m_channelsStored, out);
    return got;
  }
  got = static_cast<int>(sf_readf_float(m_file, out, frames));
  if (sf_error(m_file) != SF_ERR_NO_ERROR) m_pendingFault = sf_strerror(m_file);
  // A power of two: the scaling itself rounds nothing.
  for (size_t i = 0; i < static_cast<size_t>(got) * m_channelsStored; ++i) out[i] *= 32768.0f;
  m_framesPulled += got;
  return EndDataWhenShort(got, frames);
}

int SndfileReader::EndDataWhenShort(int got, int frames) {
  if (got < frames || m_pendingFault) m_dataEnded = true;
  return got;
}

int SndfileReader::ReadOnAfterFault(int16_t* out, int got, int frames) {
  // The decoder's read failed, whole or in part: the frames up to the fault are read as the
  // threads read a file at frames, sector by sector after a failure, so that every way of
  // reading the file keeps the same frames and gives the same reason.
  const DirectPcm& pcm = *m_direct;
  const int64_t first = m_framesPulled + got;
  const int64_t wanted = std::min<int64_t>(frames - got, pcm.frames - first);
  if (wanted <= 0) return 0;
  const size_t frameBytes = sizeof(int16_t) * static_cast<size_t>(pcm.channels);
  const BytesRead read = ReadBytesAt(
      pcm.descriptor, pcm.dataOffset + static_cast<uint64_t>(first) * frameBytes,
      out + static_cast<size_t>(got) * pcm.channels, static_cast<size_t>(wanted) * frameBytes);
  if (read.error != 0) m_pendingFault = std::strerror(read.error);
  return static_cast<int>(read.bytes / frameBytes);
}

void SndfileReader::ReportShortRead() {
  if (m_error == SoundFileError::ReadFailed) return;
  if (m_pendingFault) {
    m_error = SoundFileError::ReadFailed;
    m_errorReason = *m_pendingFault;
  } else if (!m_stream && m_framesRead < m_format.frames) {
    m_error = SoundFileError::ReadFailed;
    m_errorReason = DataEndedReason(m_framesRead, m_format.frames);
  }
}

std::string SndfileReader::DataShortOfHeader() const {
  // A stream's data is what it delivered, known once it has ended and been handed out.
  if (m_stream && !(m_dataEnded && m_blockUsed == m_blockFrames)) return {};
  const int64_t present = m_stream ? m_framesRead : m_format.frames;
  if (!m_declaredFrames || present >= *m_declaredFrames) return {};
  return "The data ended after " + std::to_string(present) + " of the " +
         std::to_string(*m_declaredFrames) + " samples its header declares";
}
