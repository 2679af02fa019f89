#include "random_source.h"

#include <cmath>

StdRandomSource::StdRandomSource() : m_engine(std::random_device{}()) {}

double StdRandomSource::Next() {
  // Some library versions can round up to the upper bound itself.
  const double r = m_distribution(m_engine);
  return r < 1.0 ? r : std::nextafter(1.0, 0.0);
}
