#pragma once

#include <cstdint>
#include <string>

namespace velmora_discord {

// Empties the join queue and begins a new generation, which it returns.
// The caller holds g_joinMutex.
uint64_t restartJoinQueue();

// Queues a join secret delivered by the client of that generation; empty
// secrets, and those of a client since stopped or replaced, are dropped.
void queueJoinSecret(uint64_t clientGeneration, std::string joinSecret);

}  // namespace velmora_discord
