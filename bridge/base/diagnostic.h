// The library's one outlet besides its results: single lines on standard error.
#pragma once

#include <string_view>

namespace velmora_discord {

// Writes "[DiscordSDK] " + text + more + rest + "\n" to standard error as one line, without
// allocating, so it is safe inside an exception handler.
void diagnostic(std::string_view text, std::string_view more = {}, std::string_view rest = {}) noexcept;

}  // namespace velmora_discord
