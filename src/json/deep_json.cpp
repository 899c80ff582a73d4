/*
 * Looks up object members and writes compact JSON, both without recursion. The writer keeps its
 * own stack of open containers instead of the call stack.
 */
#include "json/deep_json.hpp"

#include <utility>
#include <vector>

#include "utils/json_string.hpp"

const nlohmann::json* find_member(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

std::string compact_json_text(const nlohmann::json& value) {
  std::string out;
  // The containers being written, innermost last, each with its next item.
  std::vector<std::pair<const nlohmann::json*, nlohmann::json::const_iterator>> open;
  const nlohmann::json* next = &value;
  // Each pass writes `next`, then advances the innermost open container. When that container has
  // ended, the pass closes it and sets next to null, so the following pass writes nothing.
  // Otherwise it writes a comma from the second item on and, for objects, the key, then moves to
  // the item. Example: [1,{}] is written as "[", "1", ",", "{", "}", "]".
  for (;;) {
    if (next && next->is_structured()) {
      out.push_back(next->is_object() ? '{' : '[');
      open.emplace_back(next, next->cbegin());
    } else if (next && next->is_string()) {
      append_json_string(out, next->get_ref<const std::string&>());
    } else if (next) {
      out += next->dump();  // a number, a boolean or null
    }
    // A scalar at the root, or the last closed container, ends the text here.
    if (open.empty()) return out;
    auto& [container, item] = open.back();
    if (item == container->cend()) {
      out.push_back(container->is_object() ? '}' : ']');
      open.pop_back();
      next = nullptr;
      continue;
    }
    if (item != container->cbegin()) out.push_back(',');
    if (container->is_object()) {
      append_json_string(out, item.key());
      out.push_back(':');
    }
    next = &*item;
    ++item;
  }
}
