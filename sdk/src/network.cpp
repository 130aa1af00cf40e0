// How Discord's servers fail a request: offline, rate limited, or refusing a
// grant, with the fields its ClientResult then carries.
#include <algorithm>
#include <chrono>
#include <initializer_list>

#include "operations.h"

namespace velmora_sim {
namespace {

using discordpp::ErrorType;
using std::chrono::steady_clock;

constexpr char kInvalidGrantBody[] = R"({"error": "invalid_grant"})";

bool needsDiscordsServers(Op op) {
    for (Op const remote :
         {Op::GetToken, Op::RefreshToken, Op::RevokeToken, Op::UpdateRichPresence, Op::SendActivityInvite}) {
        if (op == remote) {
            return true;
        }
    }
    return false;
}

}  // namespace

Outcome offline() { return Outcome{.failWith = ErrorType::NetworkError}; }

Outcome invalidGrant() {
    return Outcome{.failWith = ErrorType::HTTPError, .httpStatus = 400, .responseBody = kInvalidGrantBody};
}

Outcome rateLimited(float retryAfterSeconds) {
    return Outcome{.failWith = ErrorType::HTTPError,
                   .httpStatus = 429,
                   .responseBody = R"({"message": "You are being rate limited."})",
                   .retryable = true,
                   .retryAfter = retryAfterSeconds};
}

Outcome serverError(int32_t httpStatus) {
    return Outcome{.failWith = ErrorType::HTTPError, .httpStatus = httpStatus, .retryable = true};
}

Outcome unanswered() {
    Outcome outcome;
    outcome.unanswered = true;
    return outcome;
}

bool networkDown(Guard const& lock) {
    Session const& session = simulator().session;
    return session.offline || (session.networkBackAt && simulatedNow(lock) < *session.networkBackAt);
}

std::optional<ResultFields> offlineRefusal(Guard const& lock, Op op, Outcome const& outcome) {
    if (auto scripted = scriptedFailure(outcome)) {
        return scripted;
    }
    if (needsDiscordsServers(op) && networkDown(lock)) {
        return scriptedFailure(offline());
    }
    return std::nullopt;
}

std::optional<ResultFields> presenceRateLimit(Guard const& lock) {
    Session& session = simulator().session;
    if (session.presenceUpdatesPerWindow <= 0) {
        return std::nullopt;
    }
    auto const now = simulatedNow(lock);
    std::deque<steady_clock::time_point>& accepted = session.presenceUpdatesAccepted;
    while (!accepted.empty() && now - accepted.front() >= session.presenceWindow) {
        accepted.pop_front();
    }
    if (accepted.size() < static_cast<std::size_t>(session.presenceUpdatesPerWindow)) {
        accepted.push_back(now);
        return std::nullopt;
    }
    std::chrono::duration<float> const wait = accepted.front() + session.presenceWindow - now;
    return scriptedFailure(rateLimited(std::max(wait.count(), 0.001F)));
}

void setOffline(bool isOffline) {
    Guard lock = simulator().lock();
    simulator().session.offline = isOffline;
}

void setPresenceRateLimit(int updates, std::chrono::milliseconds window) {
    Guard lock = simulator().lock();
    Session& session = simulator().session;
    session.presenceUpdatesPerWindow = updates;
    session.presenceWindow = window;
    session.presenceUpdatesAccepted.clear();
}

}  // namespace velmora_sim
