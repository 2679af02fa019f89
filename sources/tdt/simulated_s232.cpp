#include "simulated_s232.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

std::string Call(const std::string& name, std::initializer_list<int32_t> arguments) {
  std::string text = name + "(";
  for (auto it = arguments.begin(); it != arguments.end(); ++it) {
    if (it != arguments.begin()) text += ", ";
    text += std::to_string(*it);
  }
  return text + ")";
}

int32_t CodeOf(BusModule module) {
  switch (module) {
    case BusModule::DD1:
      return 18;
    case BusModule::AD1:
      return 17;
    case BusModule::AD2:
      return 20;
  }
  return 0;
}

}  // namespace

SimulatedS232::SimulatedS232(SimulatedS232Options options) : m_options(std::move(options)) {}

int32_t SimulatedS232::S2init(int32_t a, int32_t b, int32_t c) {
  Log(Call("S2init", {a, b, c}));
  return m_options.initStatus;
}

int32_t SimulatedS232::XBlock(int32_t a, int32_t b) {
  Log(Call("XBlock", {a, b}));
  return m_options.busLockStatus;
}

int32_t SimulatedS232::APlock(int32_t a, int32_t b) {
  Log(Call("APlock", {a, b}));
  return m_options.processorLockStatus;
}

int32_t SimulatedS232::XB1version(int32_t a, int32_t b) {
  Log(Call("XB1version", {a, b}));
  return m_options.version;
}

void SimulatedS232::XBunlock(int32_t a) { Log(Call("XBunlock", {a})); }
void SimulatedS232::APunlock(int32_t a) { Log(Call("APunlock", {a})); }
void SimulatedS232::S2close() { Log("S2close()"); }

int32_t SimulatedS232::XB1device(int32_t code, int32_t number) {
  Log(Call("XB1device", {code, number}));
  const bool present = std::any_of(m_options.modules.begin(), m_options.modules.end(),
                                   [code](BusModule module) { return CodeOf(module) == code; });
  return present && number == 1 ? 1 : 0;
}

int32_t SimulatedS232::allot16(int32_t n) {
  Log(Call("allot16", {n}));
  const int32_t id = m_nextBuffer++;
  m_buffers[id].assign(static_cast<size_t>(std::max(n, 0)), 0);
  m_recordBuffer = 0;
  return id;
}

void SimulatedS232::record(int32_t a) {
  Log(Call("record", {a}));
  m_recordBuffer = m_nextBuffer - 1;
}

void SimulatedS232::qpush16(int32_t buffer) {
  Log(Call("qpush16", {buffer}));
  const auto found = m_buffers.find(buffer);
  m_stack.push_back(found == m_buffers.end() ? std::vector<int16_t>() : found->second);
}

void SimulatedS232::pop16(int16_t* destination) {
  Log("pop16()");
  if (m_stack.empty()) return;
  std::copy(m_stack.back().begin(), m_stack.back().end(), destination);
  m_stack.pop_back();
}

void SimulatedS232::trash() {
  Log("trash()");
  if (!m_stack.empty()) m_stack.pop_back();
}

void SimulatedS232::dropall() {
  Log("dropall()");
  m_buffers.clear();
  m_stack.clear();
  m_recordBuffer = 0;
}

void SimulatedS232::Clear(const std::string& name, int32_t device) {
  Log(Call(name + "clear", {device}));
  m_converters[name] = Converter{};
}

void SimulatedS232::SetPeriod(const std::string& name, int32_t device, float period) {
  char text[64];
  std::snprintf(text, sizeof text, "%ssrate(%d, %.2f)", name.c_str(), device, period);
  Log(text);
  m_converters[name].periodMicroseconds = period;
}

void SimulatedS232::SetMode(const std::string& name, int32_t device, int32_t mode) {
  Log(Call(name + "mode", {device, mode}));
  m_converters[name].mode = mode;
}

void SimulatedS232::SetPoints(const std::string& name, int32_t device, int32_t points) {
  Log(Call(name + "npts", {device, points}));
  m_converters[name].points = points;
}

void SimulatedS232::Arm(const std::string& name, int32_t device) {
  Log(Call(name + "arm", {device}));
  m_converters[name].armed = true;
}

void SimulatedS232::Go(const std::string& name, int32_t device) {
  Log(Call(name + "go", {device}));
  Converter& converter = m_converters[name];
  if (!converter.armed) return;
  converter.armed = false;
  converter.running = true;
  converter.pollsLeft = m_options.statusPolls;
  const auto duration = std::chrono::duration<double, std::micro>(
      static_cast<double>(converter.points) * converter.periodMicroseconds);
  converter.readyAt = std::chrono::steady_clock::now() +
                      std::chrono::duration_cast<std::chrono::steady_clock::duration>(duration);
}

int32_t SimulatedS232::Status(const std::string& name, int32_t device) {
  Log(Call(name + "status", {device}));
  Converter& converter = m_converters[name];
  if (!converter.running) return 0;
  if (converter.pollsLeft < 0) return 1;
  if (converter.pollsLeft > 0) {
    --converter.pollsLeft;
    return 1;
  }
  if (m_options.realTime && std::chrono::steady_clock::now() < converter.readyAt) return 1;
  converter.running = false;
  Deliver(converter);
  return 0;
}

void SimulatedS232::Deliver(Converter& converter) {
  const int channel = converter.mode / 4;
  const auto found = m_buffers.find(m_recordBuffer);
  if (channel < 1 || channel > 2 || found == m_buffers.end()) return;
  std::vector<int16_t>& buffer = found->second;
  double& phase = m_phaseRadians[channel - 1];
  const double step =
      2 * std::numbers::pi * m_options.toneHz[channel - 1] * converter.periodMicroseconds * 1e-6;
  const auto points = std::min(buffer.size(), static_cast<size_t>(std::max(converter.points, 0)));
  for (size_t i = 0; i < points; ++i) {
    buffer[i] = static_cast<int16_t>(std::lround(m_options.amplitude * std::sin(phase)));
    phase = std::fmod(phase + step, 2 * std::numbers::pi);
  }
}
