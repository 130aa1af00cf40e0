#include "presence/user_id.h"

#include <algorithm>

namespace velmora_discord {

std::optional<uint64_t> parseUserId(std::string_view digits) {
    constexpr size_t kLongestId = 20;
    if (digits.empty() || digits.size() > kLongestId) {
        return std::nullopt;
    }
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    uint64_t value = 0;
    for (char const digit : digits) {
        auto const next = static_cast<uint64_t>(digit - '0');
        if (value > (UINT64_MAX - next) / 10) {
            return std::nullopt;
        }
        value = value * 10 + next;
    }
    if (value == 0) {
        return std::nullopt;
    }
    return value;
}

}  // namespace velmora_discord
