#pragma once

#include <string>

namespace velmora_discord {

// Queues a join secret the SDK delivered; empty ones are dropped.
void queueJoinSecret(std::string joinSecret);

}  // namespace velmora_discord
