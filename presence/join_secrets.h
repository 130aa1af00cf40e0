// Join secrets Discord delivers, queued oldest first until the game polls
// them; every one, duplicates too, but no empty one.
#pragma once

#include <optional>
#include <string>

namespace velmora_discord {

void queueJoinSecret(std::string joinSecret);
std::optional<std::string> takeJoinSecret();
void forgetJoinSecrets();

}  // namespace velmora_discord
