// The user id rule against its definition: 1 to 20 ASCII digits whose value,
// as std::from_chars reads it, fits in 64 bits and is not 0.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "finding.h"
#include "presence/user_id.h"

namespace {

std::optional<uint64_t> definedUserId(std::string_view text) {
    bool const digitsOnly = std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (text.empty() || text.size() > 20 || !digitsOnly) {
        return std::nullopt;
    }
    uint64_t value = 0;
    auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value == 0) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    std::string_view const text(reinterpret_cast<char const*>(data), size);
    if (velmora_discord::parseUserId(text) != definedUserId(text)) {
        velmora_fuzz::mismatch("parseUserId differs from the user id rule");
    }
    return 0;
}
