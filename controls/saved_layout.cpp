/*
 * Turns layout text into one PropertyBag per control, line by line, and throws at the first bad
 * line. ParseSavedLayout checks the form and the control name, ParseValue converts the number, and
 * Fail builds the error text with lines counted from 1.
 */
#include "saved_layout.h"

#include <QRegularExpression>
#include <optional>
#include <stdexcept>

namespace {

std::optional<int32_t> ParseValue(const QString& sign, const QString& digits) {
  const bool isHex = digits.startsWith("0x", Qt::CaseInsensitive);
  bool ok = false;
  const qulonglong magnitude = isHex ? digits.mid(2).toULongLong(&ok, 16) : digits.toULongLong(&ok);
  if (!ok) return std::nullopt;
  // A minus sign allows a magnitude up to 2147483648; without one, decimal stops at 2147483647 and
  // hex may fill all 32 bits.
  const qulonglong limit = sign == "-" ? 0x80000000ULL : (isHex ? 0xFFFFFFFFULL : 0x7FFFFFFFULL);
  if (magnitude > limit) return std::nullopt;
  const auto pattern = static_cast<uint32_t>(magnitude);
  // Unsigned subtraction wraps instead of overflowing: "-5" becomes 0xFFFFFFFB, which is -5 as a
  // signed value.
  return static_cast<int32_t>(sign == "-" ? 0U - pattern : pattern);
}

[[noreturn]] void Fail(int lineNumber, const QString& line, const char* reason) {
  throw std::runtime_error(QString("saved layout, line %1 \"%2\": %3")
                               .arg(lineNumber)
                               .arg(line)
                               .arg(QString::fromLatin1(reason))
                               .toStdString());
}

}  // namespace

std::map<QString, PropertyBag> ParseSavedLayout(const QString& text,
                                                const QStringList& knownControls) {
  static const QRegularExpression setting(
      R"(^([A-Za-z_]\w*)\.([A-Za-z_]\w*)\s*=\s*(-?)(0[xX][0-9A-Fa-f]+|[0-9]+)$)");
  std::map<QString, PropertyBag> bags;
  const QStringList lines = text.split('\n');
  for (int i = 0; i < lines.size(); ++i) {
    const QString line = lines[i].trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    const QRegularExpressionMatch m = setting.match(line);
    if (!m.hasMatch()) Fail(i + 1, line, "expected Control.key = value");
    if (!knownControls.contains(m.captured(1))) Fail(i + 1, line, "unknown control");
    const std::optional<int32_t> value = ParseValue(m.captured(3), m.captured(4));
    if (!value) Fail(i + 1, line, "value outside 32 bits");
    PropertyBag& bag = bags[m.captured(1)];
    // Set would silently replace the earlier value, so a repeat must be caught first; BarValue and
    // barvalue count as the same key.
    if (bag.Contains(m.captured(2))) Fail(i + 1, line, "key given twice");
    bag.Set(m.captured(2), *value);
  }
  return bags;
}
