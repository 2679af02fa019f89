#pragma once
// Lists for messages: "1, 2, 3".
#include <string>
#include <type_traits>

// The items, numbers or text, with ", " between them.
std::string Joined(const auto& items) {
  std::string out;
  for (const auto& item : items) {
    if (!out.empty()) out += ", ";
    if constexpr (std::is_arithmetic_v<std::decay_t<decltype(item)>>)
      out += std::to_string(item);
    else
      out += item;
  }
  return out;
}
