#include "audio_library_messages.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<int> g_probes{0};

bool Probing() { return g_probes.load(std::memory_order_relaxed) > 0; }

// ALSA's own format: "ALSA lib file:line:(function) message: reason".
void OnAlsaMessage(const char* file, int line, const char* function, int error, const char* format,
                   ...) {
  if (Probing()) return;
  std::fprintf(stderr, "ALSA lib %s:%i:(%s) ", file, line, function);
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(stderr, format, arguments);
  va_end(arguments);
  if (error != 0) std::fprintf(stderr, ": %s", snd_strerror(error));
  std::fputc('\n', stderr);
}

void OnJackMessage(const char* text) {
  if (!Probing()) std::fprintf(stderr, "%s\n", text);
}

}  // namespace

ProbeSilence::ProbeSilence() { g_probes.fetch_add(1, std::memory_order_relaxed); }
ProbeSilence::~ProbeSilence() { g_probes.fetch_sub(1, std::memory_order_relaxed); }

void FilterAudioLibraryMessages() {
  setenv("JACK_NO_START_SERVER", "1", 0);
  snd_lib_error_set_handler(OnAlsaMessage);
  jack_set_error_function(OnJackMessage);
  jack_set_info_function(OnJackMessage);
}
