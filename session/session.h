// One Session per client, made by nativeInit and dropped by the next
// nativeInit or nativeShutdown. It owns the SDK client (its only strong
// owner), the sign-in, the connection, presence and invites, and the work
// they leave for later; it empties the game's mailboxes of its own when it
// ends. Everything in it is guarded by the SDK lock: a native that changes
// it enters the SDK once, and the SDK's callbacks run inside the pump's
// holding. Each callback given to the SDK holds the session weakly and does
// nothing once it is gone, so a dropped client's late answers change nothing
// (but for a refresh token Discord issued, which still reaches the game).
//
// The connection's decisions are the table in connection.h; the session
// carries them out.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "auth/token_requests.h"
#include "bridge/base/due_work.h"
#include "bridge/base/no_destructor.h"
#include "bridge/base/secret.h"
#include "bridge/discord/discord_failure.h"
#include "bridge/discord/sdk_lock.h"
#include "discordpp.h"
#include "friends/friend_records.h"
#include "presence/presence_queue.h"
#include "session/connection.h"

namespace velmora_discord {

class Session : public std::enable_shared_from_this<Session> {
    struct Made {};

public:
    // nativeInit's work: a client for applicationId, configured and wired,
    // restoring the session savedToken (when not empty) holds.
    static std::shared_ptr<Session> start(uint64_t applicationId, std::string const& launchCommand, Secret savedToken)
        VELMORA_REQUIRES(g_sdkMutex);

    Session(Made, uint64_t applicationId) VELMORA_REQUIRES(g_sdkMutex);
    Session(Session const&) = delete;
    Session& operator=(Session const&) = delete;
    // Wipes the secrets it holds and empties its mailboxes; the client goes
    // with it, unless taken.
    ~Session();

    discordpp::Client& client() VELMORA_REQUIRES(g_sdkMutex) { return *client_; }
    // For a stop: the client outlives its session for the last pump.
    std::shared_ptr<discordpp::Client> takeClient() VELMORA_REQUIRES(g_sdkMutex) { return std::move(client_); }

    // The player clicks Connect; whether a sign-in started.
    bool click() VELMORA_REQUIRES(g_sdkMutex);
    // The player signs out: the sign-in is forgotten at once, the grant
    // revoked at Discord from the pump; false when there is nothing to sign
    // out of.
    bool signOut() VELMORA_REQUIRES(g_sdkMutex);
    void askPresence(PresenceRequest request) VELMORA_REQUIRES(g_sdkMutex);
    // An invite to userId from a Ready client, once the presence the game
    // asked for is at Discord (or has waited its longest).
    void invite(uint64_t userId) VELMORA_REQUIRES(g_sdkMutex);
    bool ready() const VELMORA_REQUIRES(g_sdkMutex);

    // From the pump: the work that is due. With nothing due it is a load and
    // a comparison.
    void runDueWork() VELMORA_REQUIRES(g_sdkMutex) {
        if (due_.next() != DueWork::kNothingDue) {
            runDueWorkNow();
        }
    }

    // For tests that look at the table's state.
    Phase phase() const VELMORA_REQUIRES(g_sdkMutex) { return phase_; }
    bool tokenTaken() const VELMORA_REQUIRES(g_sdkMutex) { return tokenTaken_; }

private:
    // The one token request under way: what it sends, and its failures.
    struct PendingRequest {
        TokenRequest kind = TokenRequest::None;
        // Counts sends, so an answer knows whether it is the awaited one.
        uint64_t serial = 0;
        Retries retries{};
        // A failure asked for the client's next Ready.
        bool againAtReady = false;
        // A refresh: the token it sends. An exchange: the code and its life.
        Secret refreshToken{};
        CodeExchange exchange{};
        DueClock::time_point codeExpires{};
        // An update: the access token a refresh or exchange brought.
        Secret accessToken{};
        discordpp::AuthorizationTokenType tokenType = discordpp::AuthorizationTokenType::Bearer;

        void wipe() const noexcept;
    };

    // Who asked for the Disconnected that comes next, until the library connects again.
    enum class DisconnectAsker : uint8_t { Nobody, StuckConnection, SignOut };

    // What requests sent under one sign-in share: whether the player signed
    // out since, which makes their late answers' tokens revoked, not handed on.
    struct SignInMark {
        bool signedOut = false;
    };

    // A grant to revoke, and its tries.
    struct Revocation {
        Secret token;
        Retries retries{};
        int tries = 0;
    };

    // The player's interactive attempt that waits for the player's answer.
    struct Attempt {
        uint64_t serial = 0;
        bool waiting = false;
        Secret codeVerifier;
    };

    void wireCallbacks(std::string const& launchCommand) VELMORA_REQUIRES(g_sdkMutex);

    // Runs the table for event and carries out its step; answers the step,
    // whose parts that need the event's own values the caller carries out.
    Step handle(Event event) VELMORA_REQUIRES(g_sdkMutex);
    Facts facts(Event event) const VELMORA_REQUIRES(g_sdkMutex);
    void carryOut(Step const& step) VELMORA_REQUIRES(g_sdkMutex);

    // The SDK's callbacks, through the session's weak reference.
    void onStatusChanged(discordpp::Client::Status status, discordpp::Client::Error error) VELMORA_REQUIRES(g_sdkMutex);
    void onAuthorization(uint64_t attempt, discordpp::ClientResult const& result, Secret code, std::string redirectUri)
        VELMORA_REQUIRES(g_sdkMutex);
    void onTokens(uint64_t serial, discordpp::ClientResult const& result, IssuedTokens tokens)
        VELMORA_REQUIRES(g_sdkMutex);
    void onTokenUpdate(uint64_t serial, discordpp::ClientResult const& result) VELMORA_REQUIRES(g_sdkMutex);
    void onPresenceAnswered(discordpp::ClientResult const& result) VELMORA_REQUIRES(g_sdkMutex);

    // The sign-in's requests.
    void beginRequest(TokenRequest kind) VELMORA_REQUIRES(g_sdkMutex);
    void beginExchange(Secret code, std::string redirectUri) VELMORA_REQUIRES(g_sdkMutex);
    void beginUpdate(IssuedTokens const& tokens) VELMORA_REQUIRES(g_sdkMutex);
    void sendPending() VELMORA_REQUIRES(g_sdkMutex);
    void sendAgainAfter(std::chrono::milliseconds wait) VELMORA_REQUIRES(g_sdkMutex);
    void endPending() VELMORA_REQUIRES(g_sdkMutex);
    void holdRefreshToken(Secret const& issued) VELMORA_REQUIRES(g_sdkMutex);
    bool mayRestore() VELMORA_REQUIRES(g_sdkMutex);
    std::chrono::milliseconds nextRestoreWait() VELMORA_REQUIRES(g_sdkMutex);
    bool startAuthorization() VELMORA_REQUIRES(g_sdkMutex);

    // The connection's.
    void connect() VELMORA_REQUIRES(g_sdkMutex);
    void endLongReconnect() VELMORA_REQUIRES(g_sdkMutex);
    void atReady() VELMORA_REQUIRES(g_sdkMutex);

    // Presence and invites.
    void sendPresence() VELMORA_REQUIRES(g_sdkMutex);
    void armPresenceWork() VELMORA_REQUIRES(g_sdkMutex);
    void sendInvite(uint64_t userId) VELMORA_REQUIRES(g_sdkMutex);
    void sendWaitingInvites(std::vector<uint64_t> const& userIds) VELMORA_REQUIRES(g_sdkMutex);
    void sendOverdueInvites() VELMORA_REQUIRES(g_sdkMutex);
    // The game was told these invites would go; it hears that they did not.
    static void tellInvitesRejected(size_t count);

    // The sign-out's.
    void revokeLater(Secret token) VELMORA_REQUIRES(g_sdkMutex);
    void sendRevocation() VELMORA_REQUIRES(g_sdkMutex);
    void onRevoked(uint64_t serial, discordpp::ClientResult const& result) VELMORA_REQUIRES(g_sdkMutex);
    void revocationEnded() VELMORA_REQUIRES(g_sdkMutex);

    void runDueWorkNow() VELMORA_REQUIRES(g_sdkMutex);

    std::shared_ptr<discordpp::Client> client_ VELMORA_GUARDED_BY(g_sdkMutex);
    uint64_t const applicationId_;
    Phase phase_ VELMORA_GUARDED_BY(g_sdkMutex) = Phase::NoSignIn;
    DueWork due_ VELMORA_GUARDED_BY(g_sdkMutex);

    // The newest refresh token Discord issued for this client, the
    // library's own copy beside the game's: it mends the session later.
    Secret heldRefreshToken_ VELMORA_GUARDED_BY(g_sdkMutex);
    PendingRequest pending_ VELMORA_GUARDED_BY(g_sdkMutex);
    uint64_t requestSerial_ VELMORA_GUARDED_BY(g_sdkMutex) = 0;
    Attempt attempt_ VELMORA_GUARDED_BY(g_sdkMutex);
    // When each closed session was restored, the oldest first, within the bound's window.
    std::vector<DueClock::time_point> restores_ VELMORA_GUARDED_BY(g_sdkMutex);
    int dropsInARow_ VELMORA_GUARDED_BY(g_sdkMutex) = 0;
    // The SDK took a token of this session's, and Discord refused none since.
    bool tokenTaken_ VELMORA_GUARDED_BY(g_sdkMutex) = false;
    DisconnectAsker disconnectAsked_ VELMORA_GUARDED_BY(g_sdkMutex) = DisconnectAsker::Nobody;
    std::shared_ptr<SignInMark> signIn_ VELMORA_GUARDED_BY(g_sdkMutex) = std::make_shared<SignInMark>();
    // The grants the player signed out of, oldest first; the first is with
    // Discord or waits for its next try.
    std::deque<Revocation> revocations_ VELMORA_GUARDED_BY(g_sdkMutex);
    uint64_t revocationSerial_ VELMORA_GUARDED_BY(g_sdkMutex) = 0;
    bool revocationInFlight_ VELMORA_GUARDED_BY(g_sdkMutex) = false;

    PresenceQueue presence_ VELMORA_GUARDED_BY(g_sdkMutex);
    Retries presenceRetries_ VELMORA_GUARDED_BY(g_sdkMutex);
};

// The session of the client the game started last; null when there is none.
Session* currentSession() VELMORA_REQUIRES(g_sdkMutex);
// Replaces it; the one before goes first (and its client with it).
void replaceSession(std::shared_ptr<Session> session) VELMORA_REQUIRES(g_sdkMutex);
std::shared_ptr<Session> takeSession() VELMORA_REQUIRES(g_sdkMutex);
// Whether a session may exist, read without the lock: a native that finds
// none returns at once, before converting its arguments.
bool sessionMayExist() noexcept;

}  // namespace velmora_discord
