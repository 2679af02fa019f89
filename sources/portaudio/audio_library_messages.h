#pragma once
// What ALSA and JACK print on standard error. PortAudio's start-up probes every ALSA device and
// a JACK server, and each miss prints lines (about 80 at each start) that mean nothing to the
// user. While a ProbeSilence lives those messages are dropped; at other times, such as when the
// chosen device is opened, they are printed as the libraries print them.
class ProbeSilence {
 public:
  ProbeSilence();
  ~ProbeSilence();
  ProbeSilence(const ProbeSilence&) = delete;
  ProbeSilence& operator=(const ProbeSilence&) = delete;
};

// Routes both libraries' messages through the filter and keeps JACK from starting a server of
// its own (unless JACK_NO_START_SERVER is already set). Call before the audio library starts.
void FilterAudioLibraryMessages();
