// SHA-256 and the PKCE S256 transform built on it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora_sim {

std::array<std::uint8_t, 32> sha256(std::string_view message);

// base64url without padding, as PKCE and JWTs write binary values.
std::string base64Url(std::array<std::uint8_t, 32> const& bytes);

}  // namespace velmora_sim
