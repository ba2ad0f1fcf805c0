#pragma once
// A hash for maps keyed by std::string that are searched with std::string_view,
// so that a lookup does not build a string.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kestrel {

struct CTextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

template <typename Value>
using CTextMap = std::unordered_map<std::string, Value, CTextHash, std::equal_to<>>;

}  // namespace kestrel
