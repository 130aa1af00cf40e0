// Process-wide state shared by the natives and their SDK callbacks. Every
// global is guarded by the lock named beside it; where two locks are held at
// once the order is g_clientMutex, then g_sdkMutex (sdk_lock.h), then
// g_joinMutex, then g_socialMutex. The families keep their own state under
// g_socialMutex too: the sign-in (auth/) and the presence queue (presence/).
// None of it is ever destroyed: a thread still inside a native or a pump when
// the process exits finds it intact.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "bridge/base/no_destructor.h"
#include "bridge/base/secret.h"
#include "bridge/base/thread_safety.h"
#include "bridge/sdk/sdk_mutex.h"
#include "discordpp.h"

namespace velmora_discord {

extern Mutex g_socialMutex;
extern Mutex g_joinMutex VELMORA_ACQUIRED_BEFORE(g_socialMutex);
extern SdkMutex g_sdkMutex VELMORA_ACQUIRED_BEFORE(g_joinMutex);
extern Mutex g_clientMutex VELMORA_ACQUIRED_BEFORE(g_sdkMutex);

extern NoDestructor<std::shared_ptr<discordpp::Client>> g_client VELMORA_GUARDED_BY(g_clientMutex);

extern NoDestructor<std::deque<std::string>> g_joinQueue VELMORA_GUARDED_BY(g_joinMutex);

extern uint64_t g_appId VELMORA_GUARDED_BY(g_socialMutex);
extern NoDestructor<std::string> g_inviteResult VELMORA_GUARDED_BY(g_socialMutex);
extern NoDestructor<Secret> g_refreshPending VELMORA_GUARDED_BY(g_socialMutex);

// Whether a mailbox above may hold something: set under its lock when it
// gets something, cleared under its lock by the poll that empties it. The
// polls, called every frame, read it without the lock and leave at once
// while it is clear; a poll that races a delivery finds it a frame later.
extern std::atomic<bool> g_joinSecretWaiting;    // g_joinQueue
extern std::atomic<bool> g_inviteResultWaiting;  // g_inviteResult
extern std::atomic<bool> g_refreshTokenWaiting;  // g_refreshPending

// Which client the shared state belongs to. Each nativeInit and nativeShutdown
// begins a new epoch, which also drops the due work of the old one; every
// callback carries the epoch of the client it was issued for, and every
// write on behalf of a client happens only while its epoch is current,
// checked under the lock that guards the write. The epoch changes only while
// g_clientMutex, g_joinMutex and g_socialMutex are held, so holding any one
// of them keeps it.
uint64_t beginClientEpoch() VELMORA_REQUIRES(g_clientMutex, g_joinMutex, g_socialMutex);
// Under one of the three locks the answer holds while the lock does; without
// one it may be stale at once, so use it then only to skip work that a later
// check would refuse anyway.
bool isCurrentEpoch(uint64_t epoch) noexcept;

// The published client and the epoch it belongs to, copied under
// g_clientMutex; empty when there is none. Its SDK calls need g_sdkMutex,
// and so does letting it go, as the copy may be the client's last holder:
// it ends outside g_sdkMutex and takes it to let go.
class ClientCopy {
public:
    ClientCopy() = default;
    ClientCopy(std::shared_ptr<discordpp::Client> client, uint64_t epoch) noexcept
        : client_(std::move(client)), epoch_(epoch) {}
    ClientCopy(ClientCopy&&) noexcept = default;
    ClientCopy(ClientCopy const&) = delete;
    ClientCopy& operator=(ClientCopy const&) = delete;
    ClientCopy& operator=(ClientCopy&&) = delete;
    ~ClientCopy() VELMORA_EXCLUDES(g_sdkMutex);

    explicit operator bool() const noexcept { return client_ != nullptr; }
    uint64_t epoch() const noexcept { return epoch_; }
    discordpp::Client* operator->() const noexcept VELMORA_REQUIRES(g_sdkMutex) { return client_.get(); }
    discordpp::Client& operator*() const noexcept VELMORA_REQUIRES(g_sdkMutex) { return *client_; }
    std::shared_ptr<discordpp::Client> const& shared() const noexcept { return client_; }

private:
    std::shared_ptr<discordpp::Client> client_;
    uint64_t epoch_ = 0;
};
ClientCopy copyClient() VELMORA_EXCLUDES(g_clientMutex);

// The status line: always one of the fixed texts in status_texts.h. Written
// under g_socialMutex, where it changes with the state it reports; read
// without a lock, as the pointer to its text is published whole.
void showStatus(char const* text) VELMORA_REQUIRES(g_socialMutex);
char const* currentStatus() noexcept;

// Shows text on behalf of the client of epoch; false, and no change, once a
// newer client has taken over.
bool socialStatus(uint64_t epoch, char const* text) VELMORA_EXCLUDES(g_socialMutex);

}  // namespace velmora_discord
