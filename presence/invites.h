// Game invites to friends, and their outcome, which the game polls once.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "bridge/discord/sdk_lock.h"
#include "discordpp.h"

// The outcomes of an invite the game polls, as they stand; all ASCII.
namespace velmora_discord::invite_text {

inline constexpr char kInviteSent[] = "Discord sent the activity invite";
inline constexpr char kInviteRejected[] = "Discord rejected the invite; check friendship and game joinability";

}  // namespace velmora_discord::invite_text

namespace velmora_discord {

// Sends the game's invite to userId; answered tells whether Discord sent it.
void sendActivityInvite(discordpp::Client& client, uint64_t userId, std::function<void(bool sent)> answered)
    VELMORA_REQUIRES(g_sdkMutex);

// The outcome of the last invite, for the game; a newer one replaces it.
void storeInviteOutcome(bool sent);
std::optional<std::string> takeInviteOutcome();
void forgetInviteOutcome();

}  // namespace velmora_discord
