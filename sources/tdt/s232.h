#pragma once
// The entries of the lab A/D driver library that the program calls, named after the library's
// entries (allot16 is its one-argument "_allot16"). 32-bit integers unless stated; periods are
// microseconds. An entry may throw S232Unavailable, as when the library cannot be loaded.
#include <cstdint>
#include <stdexcept>

class S232Unavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class S232 {
 public:
  virtual ~S232() = default;

  // Start-up and release; each status is nonzero on success.
  virtual int32_t S2init(int32_t a, int32_t b, int32_t c) = 0;
  virtual int32_t XBlock(int32_t a, int32_t b) = 0;
  virtual int32_t APlock(int32_t a, int32_t b) = 0;
  virtual int32_t XB1version(int32_t a, int32_t b) = 0;
  virtual void XBunlock(int32_t a) = 0;
  virtual void APunlock(int32_t a) = 0;
  virtual void S2close() = 0;

  // Nonzero when device number `number` of the kind `code` is on the bus (18 DD1, 17 AD1, 20 AD2).
  virtual int32_t XB1device(int32_t code, int32_t number) = 0;

  // Array processor memory: a buffer of n 16-bit points, a stack of buffers, release.
  virtual int32_t allot16(int32_t n) = 0;
  virtual void record(int32_t a) = 0;
  virtual void qpush16(int32_t buffer) = 0;
  // Moves the top of the stack into destination (as many points as that buffer holds).
  virtual void pop16(int16_t* destination) = 0;
  virtual void trash() = 0;
  virtual void dropall() = 0;

  // The three A/D modules. mode is 4 x channel; status is nonzero while an acquisition runs.
  virtual void DD1clear(int32_t device) = 0;
  virtual void DD1srate(int32_t device, float periodMicroseconds) = 0;
  virtual void DD1mode(int32_t device, int32_t mode) = 0;
  virtual void DD1npts(int32_t device, int32_t points) = 0;
  virtual void DD1arm(int32_t device) = 0;
  virtual void DD1go(int32_t device) = 0;
  virtual int32_t DD1status(int32_t device) = 0;
  virtual void AD1clear(int32_t device) = 0;
  virtual void AD1srate(int32_t device, float periodMicroseconds) = 0;
  virtual void AD1mode(int32_t device, int32_t mode) = 0;
  virtual void AD1npts(int32_t device, int32_t points) = 0;
  virtual void AD1arm(int32_t device) = 0;
  virtual void AD1go(int32_t device) = 0;
  virtual int32_t AD1status(int32_t device) = 0;
  virtual void AD2clear(int32_t device) = 0;
  virtual void AD2srate(int32_t device, float periodMicroseconds) = 0;
  virtual void AD2mode(int32_t device, int32_t mode) = 0;
  virtual void AD2npts(int32_t device, int32_t points) = 0;
  virtual void AD2arm(int32_t device) = 0;
  virtual void AD2go(int32_t device) = 0;
  virtual int32_t AD2status(int32_t device) = 0;
};
