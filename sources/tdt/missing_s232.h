#pragma once
// The driver as it is on a machine without it: every entry throws S232Unavailable.
#include "s232.h"

class MissingS232 : public S232 {
 public:
  int32_t S2init(int32_t, int32_t, int32_t) override { Raise(); }
  int32_t XBlock(int32_t, int32_t) override { Raise(); }
  int32_t APlock(int32_t, int32_t) override { Raise(); }
  int32_t XB1version(int32_t, int32_t) override { Raise(); }
  void XBunlock(int32_t) override { Raise(); }
  void APunlock(int32_t) override { Raise(); }
  void S2close() override { Raise(); }
  int32_t XB1device(int32_t, int32_t) override { Raise(); }
  int32_t allot16(int32_t) override { Raise(); }
  void record(int32_t) override { Raise(); }
  void qpush16(int32_t) override { Raise(); }
  void pop16(int16_t*) override { Raise(); }
  void trash() override { Raise(); }
  void dropall() override { Raise(); }
  void DD1clear(int32_t) override { Raise(); }
  void DD1srate(int32_t, float) override { Raise(); }
  void DD1mode(int32_t, int32_t) override { Raise(); }
  void DD1npts(int32_t, int32_t) override { Raise(); }
  void DD1arm(int32_t) override { Raise(); }
  void DD1go(int32_t) override { Raise(); }
  int32_t DD1status(int32_t) override { Raise(); }
  void AD1clear(int32_t) override { Raise(); }
  void AD1srate(int32_t, float) override { Raise(); }
  void AD1mode(int32_t, int32_t) override { Raise(); }
  void AD1npts(int32_t, int32_t) override { Raise(); }
  void AD1arm(int32_t) override { Raise(); }
  void AD1go(int32_t) override { Raise(); }
  int32_t AD1status(int32_t) override { Raise(); }
  void AD2clear(int32_t) override { Raise(); }
  void AD2srate(int32_t, float) override { Raise(); }
  void AD2mode(int32_t, int32_t) override { Raise(); }
  void AD2npts(int32_t, int32_t) override { Raise(); }
  void AD2arm(int32_t) override { Raise(); }
  void AD2go(int32_t) override { Raise(); }
  int32_t AD2status(int32_t) override { Raise(); }

 private:
  [[noreturn]] static void Raise();
};
