// Process-wide state shared by the natives and their SDK callbacks. Every
// global is guarded by the lock named beside it; where two locks are held at
// once the order is g_clientMutex, then g_sdkMutex (sdk_lock.h), then
// g_socialMutex, then a mailbox's own lock. The families keep their own
// state under g_socialMutex too: the sign-in (auth/) and the presence queue
// (presence/). None of it is ever destroyed: a thread still inside a native
// or a pump when the process exits finds it intact.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "bridge/base/no_destructor.h"
#include "bridge/base/secret.h"
#include "bridge/base/thread_safety.h"
#include "bridge/client/epoch.h"
#include "bridge/client/mailbox.h"
#include "bridge/discord/sdk_lock.h"
#include "discordpp.h"

namespace velmora_discord {

extern Mutex g_clientMutex VELMORA_ACQUIRED_BEFORE(g_sdkMutex);
extern Mutex g_socialMutex VELMORA_ACQUIRED_AFTER(g_sdkMutex);

extern NoDestructor<std::shared_ptr<discordpp::Client>> g_client VELMORA_GUARDED_BY(g_clientMutex);

extern uint64_t g_appId VELMORA_GUARDED_BY(g_socialMutex);

// The game's mailboxes. A refresh token not yet taken outlives its client:
// Discord has spent the token it replaced.
extern NoDestructor<Mailbox<KeepNewest<Secret>>> g_refreshPending;
extern NoDestructor<Mailbox<KeepNewest<std::string>>> g_inviteResult;
extern NoDestructor<Mailbox<KeepAllInOrder<std::string>>> g_joinQueue;

// Begins the epoch of the client being started or of no client, dropping the
// old one's due work, then empties the invite outcome and the join queue.
uint64_t beginClientEpoch() VELMORA_REQUIRES(g_clientMutex, g_socialMutex);

// The published client and the epoch it belongs to, copied under
// g_clientMutex; empty when there is none. Its SDK calls need g_sdkMutex,
// and so does letting it go, as the copy may be the client's last holder:
// a native lets it go inside its entry into the SDK (EnteredClient); one
// that never entered takes the lock to let go.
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

    void letGo() noexcept VELMORA_REQUIRES(g_sdkMutex) { client_.reset(); }

private:
    std::shared_ptr<discordpp::Client> client_;
    uint64_t epoch_ = 0;
};
ClientCopy copyClient() VELMORA_EXCLUDES(g_clientMutex);

// Enters the SDK for the scope on behalf of a native's copy of the client,
// and lets the copy go before it leaves: one entry pays for both.
class VELMORA_SCOPED_CAPABILITY EnteredClient {
public:
    explicit EnteredClient(ClientCopy& copy) VELMORA_ACQUIRE(g_sdkMutex) : copy_(copy) { g_sdkMutex.lock(); }
    EnteredClient(EnteredClient const&) = delete;
    EnteredClient& operator=(EnteredClient const&) = delete;
    ~EnteredClient() VELMORA_RELEASE() {
        copy_.letGo();
        g_sdkMutex.unlock();
    }

private:
    ClientCopy& copy_;
};

}  // namespace velmora_discord
