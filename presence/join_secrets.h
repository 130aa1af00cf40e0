#pragma once

#include <cstdint>
#include <string>

#include "bridge/client/state.h"

namespace velmora_discord {

// Queues a join secret delivered by the client of epoch; empty secrets, and
// those of a client since stopped or replaced, are dropped.
void queueJoinSecret(uint64_t epoch, std::string joinSecret);

}  // namespace velmora_discord
