/*
 * Keeps the entries in a plain list that Find scans from the front, so Keys can return them in the
 * order of insertion. Set is the one place that adds an entry, and it looks for the key first, so
 * keys stay unique whatever their case.
 */
#include "property_bag.h"

#include <algorithm>

std::vector<PropertyBag::Entry>::const_iterator PropertyBag::Find(const QString& key) const {
  return std::find_if(m_entries.begin(), m_entries.end(), [&key](const Entry& e) {
    return e.key.compare(key, Qt::CaseInsensitive) == 0;
  });
}

void PropertyBag::Remove(const QString& key) {
  const auto it = Find(key);
  if (it != m_entries.end()) m_entries.erase(it);
}

void PropertyBag::Set(const QString& key, int32_t value) {
  const auto it = Find(key);
  if (it == m_entries.end()) {
    m_entries.push_back({key, value});
  } else {
    // Replaces the value alone, so the key keeps its first spelling and place. Find gives a const
    // iterator, hence the index.
    m_entries[static_cast<size_t>(it - m_entries.begin())].value = value;
  }
}

bool PropertyBag::Contains(const QString& key) const { return Find(key) != m_entries.end(); }

int32_t PropertyBag::ReadInt32(const QString& key, int32_t defaultValue) const {
  const auto it = Find(key);
  return it == m_entries.end() ? defaultValue : it->value;
}

int16_t PropertyBag::ReadInt16(const QString& key, int16_t defaultValue) const {
  const auto it = Find(key);
  // A stored 40000 comes back as -25536.
  return it == m_entries.end() ? defaultValue : static_cast<int16_t>(it->value);
}

void PropertyBag::WriteInt32(const QString& key, int32_t value, int32_t defaultValue) {
  if (value == defaultValue) {
    Remove(key);
  } else {
    Set(key, value);
  }
}

void PropertyBag::WriteInt16(const QString& key, int16_t value, int16_t defaultValue) {
  WriteInt32(key, value, defaultValue);
}

QStringList PropertyBag::Keys() const {
  QStringList keys;
  for (const Entry& e : m_entries) keys << e.key;
  return keys;
}
