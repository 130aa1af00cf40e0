#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace velmora_discord {

// A Discord user id from 1 to 20 ASCII digits whose value fits in 64 bits
// and is not 0; nothing else is accepted (no sign, blank or other base).
std::optional<uint64_t> parseUserId(std::string_view digits);

}  // namespace velmora_discord
