#pragma once

#include <string>
#include <vector>

#include "bridge/state.h"
#include "discordpp.h"

namespace velmora_discord {

// At most this many friends are listed per call.
inline constexpr size_t kMostFriendRecords = 2000;

// "id<TAB>display name<TAB>status<TAB>avatar URL" for each Discord friend of
// a Ready client, in the SDK's order. A standard exception ends the walk with
// a diagnostic line and keeps the records read so far.
std::vector<std::string> gatherFriendRecords(discordpp::Client const& client) VELMORA_REQUIRES(g_sdkMutex);

}  // namespace velmora_discord
