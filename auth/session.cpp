#include "auth/session.h"

#include <chrono>

#include "auth/sign_in.h"
#include "bridge/base/no_destructor.h"
#include "bridge/client/retry.h"
#include "bridge/client/status.h"
#include "bridge/client/status_texts.h"
#include "bridge/discord/discord_failure.h"
#include "bridge/discord/sdk_lock.h"

namespace velmora_discord {
namespace {

using discordpp::Client;

// SDKs before 1.10 can stay in Reconnecting for good after a terminal close
// code; one reconnecting this long is ended and connected afresh.
constexpr std::chrono::milliseconds kLongestReconnect{30'000};

struct Connection {
    // Counts the times the client began to reconnect, so a check scheduled
    // for one knows whether it is still the same.
    uint64_t reconnects = 0;
    // The client reconnects: neither Ready nor Disconnected since it began.
    bool reconnecting = false;
    // The library ended a reconnect that lasted too long: the Disconnected
    // that follows is its to mend.
    bool disconnectAsked = false;
    // A Connect is scheduled after a drop, and how many drops in a row came.
    bool reconnectScheduled = false;
    int dropsInARow = 0;
};

NoDestructor<Connection> g_connection VELMORA_GUARDED_BY(g_socialMutex);

// What a status change asks of the library besides its text.
enum class Mend {
    Nothing,
    WatchTheReconnect,  // it began to reconnect: ended if it lasts too long
    ConnectAgain,       // a drop it can come back from
    RestoreTheSession,  // Discord closed the session: refresh, update, connect
};

// A dropped connection is connected again after the backoff, until it is
// Ready or its client goes.
void connectAgainLater(std::weak_ptr<Client> const& weakClient, uint64_t epoch) VELMORA_EXCLUDES(g_socialMutex);

void connectAgain(std::weak_ptr<Client> const& weakClient, Client& client, uint64_t epoch) VELMORA_REQUIRES(g_sdkMutex)
    VELMORA_EXCLUDES(g_socialMutex) {
    {
        Lock socialLock(g_socialMutex);
        if (!isCurrentEpoch(epoch)) {
            return;
        }
        g_connection->reconnectScheduled = false;
        // A sign-in under way connects the client once its token is in: the
        // player's, or a renewal's, whose refresh spent the token the client has.
        if (g_signIn.stage != SignInStage::Idle) {
            return;
        }
    }
    // It may have come back by itself meanwhile.
    if (client.GetStatus() != Client::Status::Disconnected) {
        return;
    }
    try {
        client.Connect();
    } catch (...) {
        connectAgainLater(weakClient, epoch);
    }
}

void connectAgainLater(std::weak_ptr<Client> const& weakClient, uint64_t epoch) {
    std::chrono::milliseconds delay{};
    {
        Lock socialLock(g_socialMutex);
        Connection& connection = *g_connection;
        if (!isCurrentEpoch(epoch) || connection.reconnectScheduled) {
            return;
        }
        connection.reconnectScheduled = true;
        delay = backoffDelay(++connection.dropsInARow);
    }
    runForClientAfter(weakClient, epoch, delay, [weakClient, epoch](Client& client) VELMORA_REQUIRES(g_sdkMutex) {
        connectAgain(weakClient, client, epoch);
    });
}

// A reconnect that began as the reconnects-th and is still under way has
// lasted too long: its client is disconnected, and then connected afresh.
void endLongReconnect(Client& client, uint64_t epoch, uint64_t reconnects) VELMORA_REQUIRES(g_sdkMutex)
    VELMORA_EXCLUDES(g_socialMutex) {
    {
        Lock socialLock(g_socialMutex);
        Connection& connection = *g_connection;
        if (!isCurrentEpoch(epoch) || !connection.reconnecting || connection.reconnects != reconnects) {
            return;
        }
        connection.disconnectAsked = true;
    }
    client.Disconnect();
}

// The text a Disconnected shows, and what the library does about it.
Mend mendDisconnected(Client::Error error, char const*& text) VELMORA_REQUIRES(g_socialMutex) {
    Connection& connection = *g_connection;
    bool const asked = std::exchange(connection.disconnectAsked, false);
    text = status_text::kDisconnected;
    if (!g_signIn.signedIn) {
        return Mend::Nothing;
    }
    bool const dropped = error == Client::Error::ConnectionFailed || error == Client::Error::ConnectionCanceled;
    if (dropped || (error == Client::Error::None && asked)) {
        text = status_text::kUnreachable;
        return Mend::ConnectAgain;
    }
    if (error != Client::Error::UnexpectedClose) {
        return Mend::Nothing;
    }
    // A renewal under way, its refresh or its token update, connects once its token is in.
    if (g_signIn.stage == SignInStage::InFlight) {
        text = status_text::kRestoring;
        return Mend::Nothing;
    }
    if (g_signIn.refreshToken.empty()) {
        return Mend::Nothing;
    }
    text = status_text::kRestoring;
    return Mend::RestoreTheSession;
}

}  // namespace

bool followConnection(std::weak_ptr<Client> const& weakClient, Client& client, uint64_t epoch, Client::Status status,
                      Client::Error error) {
    Mend mend = Mend::Nothing;
    uint64_t reconnects = 0;
    {
        Lock socialLock(g_socialMutex);
        if (!isCurrentEpoch(epoch)) {
            return false;
        }
        Connection& connection = *g_connection;
        char const* text = nullptr;
        switch (status) {
            case Client::Status::Ready:
                text = status_text::kConnected;
                connection = Connection{.reconnects = connection.reconnects};
                break;
            case Client::Status::Reconnecting:
                text = status_text::kReconnecting;
                if (!connection.reconnecting) {
                    connection.reconnecting = true;
                    reconnects = ++connection.reconnects;
                    mend = Mend::WatchTheReconnect;
                }
                break;
            case Client::Status::Disconnected:
                connection.reconnecting = false;
                mend = mendDisconnected(error, text);
                break;
            default:
                break;
        }
        if (text != nullptr) {
            showStatus(text);
        }
    }
    switch (mend) {
        case Mend::WatchTheReconnect:
            runForClientAfter(weakClient, epoch, kLongestReconnect,
                              [epoch, reconnects](Client& reconnecting)
                                  VELMORA_REQUIRES(g_sdkMutex) { endLongReconnect(reconnecting, epoch, reconnects); });
            break;
        case Mend::ConnectAgain:
            connectAgainLater(weakClient, epoch);
            break;
        case Mend::RestoreTheSession:
            refreshHeldToken(weakClient, client, epoch, TokenRequest::ClosedSession);
            break;
        case Mend::Nothing:
            break;
    }
    return true;
}

void renewExpiringToken(std::weak_ptr<Client> const& weakClient, Client& client, uint64_t epoch) {
    refreshHeldToken(weakClient, client, epoch, TokenRequest::Renewal);
}

void resetSession() { *g_connection = Connection(); }

}  // namespace velmora_discord
