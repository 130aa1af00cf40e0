// A session's life: its client made and wired, the events of the table
// carried out, and the work it leaves for the pump.
#include "session/session.h"

#include <atomic>
#include <utility>

#include "bridge/base/diagnostic.h"
#include "bridge/discord/log_redaction.h"
#include "bridge/discord/shielded.h"
#include "presence/invites.h"
#include "presence/join_secrets.h"
#include "session/status_line.h"
#include "session/status_texts.h"

namespace velmora_discord {
namespace {

using discordpp::Client;

// SDKs before 1.10 can stay in Reconnecting for good after a terminal close
// code; a client that stays this long between Disconnected and Ready
// (reconnecting, or on its way to Ready) is ended and restored afresh.
constexpr std::chrono::milliseconds kLongestReconnect{30'000};
// A Disconnect that threw is asked again after this.
constexpr std::chrono::milliseconds kDisconnectAgain{1000};

NoDestructor<std::shared_ptr<Session>> g_session VELMORA_GUARDED_BY(g_sdkMutex);
std::atomic<bool> g_sessionMayExist{false};

// Takes no lock: the SDK may log from any thread, from inside a call of
// another thread's too. Its line is its own copy, blanked where it may
// carry a secret.
void forwardSdkLog(std::string message, discordpp::LoggingSeverity severity) {
    if (static_cast<int>(severity) > static_cast<int>(discordpp::LoggingSeverity::Info)) {
        blankForwardedLine(message);
        diagnostic(message);
    }
}

Event eventOf(Client::Status status, Client::Error error, Event disconnectedNone) {
    switch (status) {
        case Client::Status::Ready:
            return Event::Ready;
        case Client::Status::Reconnecting:
            return Event::Reconnecting;
        case Client::Status::Disconnected:
            switch (error) {
                case Client::Error::UnexpectedClose:
                    return Event::Closed;
                case Client::Error::None:
                    return disconnectedNone;
                default:
                    return Event::Dropped;
            }
        default:
            return Event::OtherStatus;
    }
}

// The events whose step reads the client's status.
bool readsTheClientStatus(Event event) {
    return event == Event::Click || event == Event::TokenApplied || event == Event::TokenUpdateFailed ||
           event == Event::ReconnectDue;
}

}  // namespace

std::shared_ptr<Session> Session::start(uint64_t applicationId, std::string const& launchCommand, Secret savedToken) {
    auto session = std::make_shared<Session>(Made{}, applicationId);
    session->wireCallbacks(launchCommand);
    if (savedToken.empty()) {
        showStatus(status_text::kAuthorizationRequired);
        return session;
    }
    session->phase_ = Phase::Restoring;
    showStatus(status_text::kRestoring);
    session->pending_.kind = TokenRequest::SavedSession;
    session->pending_.refreshToken = std::move(savedToken);
    session->sendPending();
    return session;
}

Session::Session(Made, uint64_t applicationId) : client_(std::make_shared<Client>()), applicationId_(applicationId) {}

// Revocations not done yet go with it: no client is left to send them.
Session::~Session() {
    heldRefreshToken_.wipe();
    pending_.wipe();
    attempt_.codeVerifier.wipe();
    for (Revocation const& revocation : revocations_) {
        revocation.token.wipe();
    }
    forgetInviteOutcome();
    forgetJoinSecrets();
}

void Session::PendingRequest::wipe() const noexcept {
    // A refresh of the held token sends the session's own copy, which goes
    // when a newer one replaces it or Discord refuses it: a request that
    // ended otherwise leaves it to mend the session with.
    if (kind == TokenRequest::SavedSession) {
        refreshToken.wipe();
    }
    exchange.code.wipe();
    exchange.codeVerifier.wipe();
    accessToken.wipe();
}

// The callbacks in this order: log, join, status; the session is in place
// before any of them can run, as they run only in a later pump.
void Session::wireCallbacks(std::string const& launchCommand) {
    std::weak_ptr<Session> const weak = weak_from_this();
    client_->AddLogCallback(shielded(forwardSdkLog), discordpp::LoggingSeverity::Warning);
    client_->SetActivityJoinCallback(shielded([weak](std::string joinSecret) {
        runByThePump();
        if (weak.lock()) {
            queueJoinSecret(std::move(joinSecret));
        }
    }));
    client_->SetStatusChangedCallback(shielded([weak](Client::Status status, Client::Error error, int32_t) {
        runByThePump();
        if (auto const session = weak.lock()) {
            session->onStatusChanged(status, error);
        }
    }));
    client_->SetTokenExpirationCallback(shielded([weak] {
        runByThePump();
        if (auto const session = weak.lock()) {
            session->handle(Event::TokenExpiring);
        }
    }));
    if (!launchCommand.empty()) {
        client_->RegisterLaunchCommand(applicationId_, launchCommand);
    }
    client_->SetApplicationId(applicationId_);
}

Facts Session::facts(Event event) const {
    Facts known{.pending = pending_.kind,
                .holdsRefreshToken = !heldRefreshToken_.empty(),
                .tokenTaken = tokenTaken_,
                .attemptWaiting = attempt_.waiting,
                .mayRestore = false};
    if (readsTheClientStatus(event)) {
        known.clientStatus = client_->GetStatus();
    }
    return known;
}

Step Session::handle(Event event) {
    Facts known = facts(event);
    known.mayRestore = mayRestore();
    Step const next = step(phase_, event, known);
    if (!next.refuse) {
        carryOut(next);
    }
    return next;
}

// In the order the step lists them: what ends first, then what starts; a
// start that fails (an SDK call that throws) runs the table again itself.
void Session::carryOut(Step const& step) {
    phase_ = step.next;
    if (step.text != nullptr) {
        showStatus(step.text);
    }
    if (step.endRequest) {
        endPending();
    }
    if (step.forgetRefreshToken) {
        heldRefreshToken_.wipe();
        heldRefreshToken_ = Secret();
    }
    if (step.next == Phase::AskedThePlayer) {
        tokenTaken_ = false;
    }
    if (step.endAttempt) {
        attempt_.waiting = false;
        attempt_.codeVerifier.wipe();
        attempt_.codeVerifier = Secret();
    }
    if (step.stopReconnecting) {
        due_.disarm(Due::Reconnect);
        dropsInARow_ = 0;
    }
    if (step.stopWatching) {
        due_.disarm(Due::StuckConnection);
    }
    if (step.send == TokenRequest::ClosedSession || step.send == TokenRequest::Renewal) {
        beginRequest(step.send);
    }
    if (step.resend && pending_.kind != TokenRequest::None) {
        sendPending();
    }
    if (step.reconnectLater && !due_.armed(Due::Reconnect)) {
        due_.arm(Due::Reconnect, backoffDelay(++dropsInARow_));
    }
    if (step.watchConnection) {
        due_.armOnce(Due::StuckConnection, kLongestReconnect);
    }
    if (step.connect) {
        connect();
    }
    if (step.disconnect) {
        endLongReconnect();
    }
}

void Session::onStatusChanged(Client::Status status, Client::Error error) {
    DisconnectAsker asker = DisconnectAsker::Nobody;
    if (status == Client::Status::Disconnected) {
        asker = std::exchange(disconnectAsked_, DisconnectAsker::Nobody);
    }
    Event const disconnectedNone = asker == DisconnectAsker::SignOut           ? Event::DisconnectedBySignOut
                                   : asker == DisconnectAsker::StuckConnection ? Event::DisconnectedAsked
                                                                               : Event::DisconnectedUnasked;
    Event const event = eventOf(status, error, disconnectedNone);
    handle(event);
    if (event == Event::Ready) {
        atReady();
    }
}

// A Connect that throws is a connection that dropped. A Disconnect the
// library asked for before is overtaken: the Disconnected after this Connect
// is Discord's own.
void Session::connect() {
    disconnectAsked_ = DisconnectAsker::Nobody;
    try {
        client_->Connect();
    } catch (...) {
        handle(Event::Dropped);
    }
}

void Session::endLongReconnect() {
    disconnectAsked_ = DisconnectAsker::StuckConnection;
    try {
        client_->Disconnect();
    } catch (...) {
        disconnectAsked_ = DisconnectAsker::Nobody;
        due_.arm(Due::StuckConnection, kDisconnectAgain);
    }
}

// Discord dropped the presence it showed; a request that waits for the
// client's Ready goes now.
void Session::atReady() {
    presence_.atReady();
    sendPresence();
    if (pending_.kind != TokenRequest::None && pending_.againAtReady && due_.armed(Due::TokenRequest)) {
        due_.disarm(Due::TokenRequest);
        handle(Event::TokenRequestDue);
    }
}

bool Session::click() { return handle(Event::Click).startAuthorization && startAuthorization(); }

bool Session::ready() const { return client_->GetStatus() == Client::Status::Ready; }

void Session::runDueWorkNow() {
    DueClock::time_point const now = DueClock::now();
    if (now.time_since_epoch().count() < due_.next()) {
        return;
    }
    while (std::optional<Due> const due = due_.takeDue(now)) {
        // Each piece ends its own failures; one that throws must not cost the others their turn.
        try {
            switch (*due) {
                case Due::Reconnect:
                    handle(Event::ReconnectDue);
                    break;
                case Due::StuckConnection:
                    handle(Event::StuckConnectionDue);
                    break;
                case Due::TokenRequest:
                    handle(Event::TokenRequestDue);
                    break;
                case Due::PresenceSlot:
                    sendPresence();
                    break;
                case Due::InviteDeadline:
                    sendOverdueInvites();
                    break;
                case Due::Revocation:
                    sendRevocation();
                    break;
            }
        } catch (...) {
        }
    }
}

Session* currentSession() { return g_session->get(); }

void replaceSession(std::shared_ptr<Session> session) {
    g_session->reset();
    g_sessionMayExist.store(session != nullptr, std::memory_order_relaxed);
    *g_session = std::move(session);
}

std::shared_ptr<Session> takeSession() {
    g_sessionMayExist.store(false, std::memory_order_relaxed);
    return std::move(*g_session);
}

bool sessionMayExist() noexcept { return g_sessionMayExist.load(std::memory_order_relaxed); }

}  // namespace velmora_discord
