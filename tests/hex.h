// Bytes as hex for test names and messages ("C3 A9", or "empty").
#pragma once

#include <string>
#include <string_view>

namespace velmora_tests {

inline std::string hexOf(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    if (bytes.empty()) {
        return "empty";
    }
    std::string hex;
    for (char const byte : bytes) {
        auto const value = static_cast<unsigned char>(byte);
        hex += {' ', kDigits[value >> 4], kDigits[value & 0x0FU]};
    }
    return hex.substr(1);
}

}  // namespace velmora_tests
