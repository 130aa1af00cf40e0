// The SDK's own log lines, made safe to forward: some SDK builds write the
// bearer token, or a request's tokens, code or verifier, into them.
#pragma once

#include <string>

namespace velmora_discord {

// Blanks, in place, what follows the shapes secrets take in such lines: the
// word after "Bearer ", and the values of access_token, refresh_token, code
// and code_verifier as JSON fields or form fields. Each blanked byte becomes
// '*'. Allocates nothing and takes no lock.
void blankSecrets(std::string& line) noexcept;

}  // namespace velmora_discord
