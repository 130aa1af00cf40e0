// An access token's life at the gateway: revoked, the clients connected with
// it are closed with 4004; near its expiry, the SDK says so once.
#include <utility>

#include "operations.h"

namespace velmora_sim {

using discordpp::Client;

// Ends connections whose access token was revoked, and queues the warning that a token is about to
// expire. revokeAccessTokens records the tokens as revoked, then passes each client to
// closeIfConnected, which does not check the token against that record and relies on the caller's
// lock. signalTokenExpiring only queues a delivery for the newest client; the delivery takes the
// lock itself when it runs.
void closeIfConnected(Guard const& lock, ClientState& client) {
    if (client.accessToken.empty() || isStuck(lock, client.serial) || client.walkUnderway == WalkAim::Disconnect) {
        return;
    }
    bool const connected =
        client.status != Client::Status::Disconnected && client.status != Client::Status::Disconnecting;
    if (connected || client.walkUnderway == WalkAim::Connect) {
        endConnection(lock, client, kAuthenticationClose);
    }
}

void revokeAccessTokens() {
    Guard lock = simulator().lock();
    Session& session = simulator().session;
    ++session.revocations;
    // Merging leaves behind tokens that the revoked set already holds, so the clear is still
    // needed.
    session.revokedAccessTokens.merge(session.accessTokens);
    session.accessTokens.clear();
    for (auto const& [serial, client] : simulator().clients) {
        // Covers a token that a client holds but the session's set does not.
        if (!client->accessToken.empty()) {
            session.revokedAccessTokens.insert(client->accessToken);
        }
    }
    for (auto const& [serial, client] : simulator().clients) {
        closeIfConnected(lock, *client);
    }
}

void signalTokenExpiring() {
    Guard lock = simulator().lock();
    ClientState const* newest = newestClient(lock);
    if (!newest) {
        return;
    }
    uint64_t const serial = newest->serial;
    // Captures the serial, not the pointer, because the client may be gone or changed by the time
    // this runs.
    Delivery signal = [serial] {
        std::shared_ptr<Client::TokenExpirationCallback const> callback;
        {
            Guard deliveryLock = simulator().lock();
            ClientState* client = liveClient(deliveryLock, serial);
            if (!client || client->status == Client::Status::Disconnected || !client->tokenExpirationArmed) {
                return;
            }
            // Disarmed even when no callback is set, so a second queued signal stops at the check
            // above unless the flag is armed again.
            client->tokenExpirationArmed = false;
            callback = client->tokenExpirationCallback;
            if (callback && *callback) {
                ++simulator().session.tokenExpirationCallbacks;
            }
        }
        // Runs after the lock's scope has ended, so the callback can call functions that take the
        // lock; the shared pointer keeps it alive meanwhile.
        if (callback && *callback) {
            (*callback)();
        }
    };
    queueNow(lock, Pending{.client = serial, .callbackName = "token expiration", .delivery = std::move(signal)});
}

int tokenExpirationCallbacks() {
    Guard lock = simulator().lock();
    return simulator().session.tokenExpirationCallbacks;
}

}  // namespace velmora_sim
