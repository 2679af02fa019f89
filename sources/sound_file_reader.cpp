#include "sound_file_reader.h"

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace {

// libsndfile keeps the error of a failed open in one process-wide place, rewritten by every
// open: opening and reading that error under one lock keeps each thread's reason its own.
std::mutex OpenMutex;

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

}  // namespace

SndfileWavReader::~SndfileWavReader() { Close(); }

bool SndfileWavReader::Open(const std::string& path) {
  Close();
  m_error = SoundFileError::None;
  m_errorReason.clear();
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    m_error = SoundFileError::CannotOpen;
    m_errorReason = std::strerror(errno);
    return false;
  }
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
  m_format.sampleRate = info.samplerate;
  m_format.bitsPerSample = BitsOfSubtype(info.format & SF_FORMAT_SUBMASK);
  m_format.channels = info.channels;
  m_format.frames = std::max<sf_count_t>(info.frames, 0);
  return true;
}

void SndfileWavReader::Close() {
  if (m_file != nullptr) sf_close(m_file);
  m_file = nullptr;
  m_format = SoundFileFormat{};
}

int SndfileWavReader::ReadChannel(int channel, std::span<int16_t> out) {
  const int channels = m_format.channels;
  if (m_file == nullptr || channel < 1 || channel > channels || out.empty()) return 0;
  const auto frames = static_cast<sf_count_t>(out.size());
  if (channels == 1) return static_cast<int>(sf_readf_short(m_file, out.data(), frames));
  m_interleaved.resize(out.size() * static_cast<size_t>(channels));
  const auto got = static_cast<int>(sf_readf_short(m_file, m_interleaved.data(), frames));
  for (int i = 0; i < got; ++i) out[i] = m_interleaved[i * channels + channel - 1];
  return got;
}
