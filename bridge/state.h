// Process-wide state shared by the natives and their SDK callbacks. Every
// global is guarded by the lock named beside it; where two locks are held at
// once the order is g_clientMutex, then g_joinMutex, then g_socialMutex.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "discordpp.h"

namespace velmora_discord {

extern std::mutex g_clientMutex;
extern std::shared_ptr<discordpp::Client> g_client;  // g_clientMutex

extern std::mutex g_joinMutex;
extern std::deque<std::string> g_joinQueue;  // g_joinMutex
// Which client the queue collects for: each start and shutdown begins a new
// generation, so a secret an earlier client delivers late is dropped.
extern uint64_t g_joinGeneration;  // g_joinMutex

extern std::mutex g_socialMutex;
extern std::string g_socialStatus;    // g_socialMutex
extern uint64_t g_appId;              // g_socialMutex
extern bool g_authorizing;            // g_socialMutex
extern std::string g_inviteResult;    // g_socialMutex
extern std::string g_refreshPending;  // g_socialMutex

// Whether a mailbox above may hold something: set under its lock when it
// gets something, cleared under its lock by the poll that empties it. The
// polls, called every frame, read it without the lock and leave at once
// while it is clear; a poll that races a delivery finds it a frame later.
extern std::atomic<bool> g_joinSecretWaiting;   // g_joinQueue
extern std::atomic<bool> g_inviteResultWaiting;  // g_inviteResult
extern std::atomic<bool> g_refreshTokenWaiting;  // g_refreshPending

using Lock = std::lock_guard<std::mutex>;

// Replaces the status line. Never call it while holding g_socialMutex.
void socialStatus(std::string const& text);

// A counted copy of the published client, taken under g_clientMutex; empty
// when there is none. Callers make their SDK calls on the copy.
std::shared_ptr<discordpp::Client> copyClient();

}  // namespace velmora_discord
