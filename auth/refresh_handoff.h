// The hand-off of each refresh token Discord issued to the game, which
// stores it for the next start. A token goes to the slot as soon as it
// arrives, whatever becomes of the sign-in it came with and whichever client
// it was for: Discord has spent the token it replaces. A newer one replaces
// one not yet taken; one not taken outlives its client.
#pragma once

#include <optional>

#include "bridge/base/secret.h"

namespace velmora_discord {

void offerRefreshToken(Secret const& refreshToken);

// The token, once; std::nullopt when none waits. An empty poll is one atomic load.
std::optional<Secret> takeRefreshToken();
// Puts a token taken but not handed over back, unless a newer one came meanwhile.
void giveBackRefreshToken(Secret refreshToken);

}  // namespace velmora_discord
