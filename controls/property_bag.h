#pragma once
// Typed design-time values of a control under case-insensitive keys. Writing follows the
// host's rule that a value equal to its default is not stored, so a missing key reads back
// as whatever default the reader gives.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class PropertyBag {
 public:
  // Stores the value whatever it is (used by the layout parser); replaces an earlier value.
  void Set(const QString& key, int32_t value);
  bool Contains(const QString& key) const;
  int32_t ReadInt32(const QString& key, int32_t defaultValue) const;
  // The low 16 bits of the stored value, two's complement.
  int16_t ReadInt16(const QString& key, int16_t defaultValue) const;
  // A value equal to its default is left out, and an earlier value under the key is dropped.
  void WriteInt32(const QString& key, int32_t value, int32_t defaultValue);
  void WriteInt16(const QString& key, int16_t value, int16_t defaultValue);
  // Keys in the order they were first stored, spelled as they were then.
  QStringList Keys() const;

 private:
  struct Entry {
    QString key;
    int32_t value;
  };
  std::vector<Entry>::const_iterator Find(const QString& key) const;
  void Remove(const QString& key);

  std::vector<Entry> m_entries;
};
