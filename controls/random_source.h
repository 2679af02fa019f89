#pragma once
// Uniform random numbers in [0, 1), behind an interface so that tests can fix the sequence.
#include <random>

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual double Next() = 0;  // uniform in [0, 1)
};

class StdRandomSource : public RandomSource {
 public:
  StdRandomSource();  // seeded from std::random_device
  double Next() override;

 private:
  std::mt19937 m_engine;
  std::uniform_real_distribution<double> m_distribution{0.0, 1.0};
};
