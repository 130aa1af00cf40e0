// Process-wide state shared by the natives and their SDK callbacks. Every
// global is guarded by the lock named beside it; where two locks are held at
// once the order is g_clientMutex, then g_joinMutex, then g_socialMutex.
// None of it is ever destroyed: a thread still inside a native or a pump when
// the process exits finds it intact.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/no_destructor.h"
#include "bridge/secret.h"
#include "bridge/thread_safety.h"
#include "discordpp.h"

namespace velmora_discord {

extern Mutex g_socialMutex;
extern Mutex g_joinMutex VELMORA_ACQUIRED_BEFORE(g_socialMutex);
extern Mutex g_clientMutex VELMORA_ACQUIRED_BEFORE(g_joinMutex);

extern NoDestructor<std::shared_ptr<discordpp::Client>> g_client VELMORA_GUARDED_BY(g_clientMutex);

extern NoDestructor<std::deque<std::string>> g_joinQueue VELMORA_GUARDED_BY(g_joinMutex);

extern NoDestructor<std::string> g_socialStatus VELMORA_GUARDED_BY(g_socialMutex);
extern uint64_t g_appId VELMORA_GUARDED_BY(g_socialMutex);
extern bool g_authorizing VELMORA_GUARDED_BY(g_socialMutex);
extern NoDestructor<std::string> g_inviteResult VELMORA_GUARDED_BY(g_socialMutex);
extern NoDestructor<Secret> g_refreshPending VELMORA_GUARDED_BY(g_socialMutex);
// The activity the game last asked for, submitted again whenever the client
// becomes Ready, because connecting clears what was set before.
extern NoDestructor<std::optional<discordpp::Activity>> g_requestedPresence VELMORA_GUARDED_BY(g_socialMutex);

// Whether a mailbox above may hold something: set under its lock when it
// gets something, cleared under its lock by the poll that empties it. The
// polls, called every frame, read it without the lock and leave at once
// while it is clear; a poll that races a delivery finds it a frame later.
extern std::atomic<bool> g_joinSecretWaiting;    // g_joinQueue
extern std::atomic<bool> g_inviteResultWaiting;  // g_inviteResult
extern std::atomic<bool> g_refreshTokenWaiting;  // g_refreshPending

// Which client the shared state belongs to. Each nativeInit and nativeShutdown
// begins a new epoch; every callback carries the epoch of the client it was
// issued for, and every write on behalf of a client happens only while its
// epoch is current, checked under the lock that guards the write. The epoch
// changes only while all three locks are held, so holding any one keeps it.
uint64_t beginClientEpoch() VELMORA_REQUIRES(g_clientMutex, g_joinMutex, g_socialMutex);
// Under one of the three locks the answer holds while the lock does; without
// one it may be stale at once, so use it then only to skip work that a later
// check would refuse anyway.
bool isCurrentEpoch(uint64_t epoch) noexcept;

// The published client and the epoch it belongs to, copied under
// g_clientMutex; an empty client when there is none. Callers make their SDK
// calls on the copy.
struct ClientCopy {
    std::shared_ptr<discordpp::Client> client;
    uint64_t epoch = 0;
};
ClientCopy copyClient() VELMORA_EXCLUDES(g_clientMutex);

// Replaces the status line on behalf of the client of epoch; false, and no
// change, once a newer client has taken over.
bool socialStatus(uint64_t epoch, std::string_view text) VELMORA_EXCLUDES(g_socialMutex);

}  // namespace velmora_discord
