// What tests read back from the simulator.
#include <algorithm>
#include <array>
#include <iterator>

#include "simulator.h"

namespace velmora_sim {
namespace {

constexpr std::array<char const*, kOpCount> kOpNames = {
    "ClientCreate",
    "AddLogCallback",
    "SetActivityJoinCallback",
    "SetStatusChangedCallback",
    "SetTokenExpirationCallback",
    "RegisterLaunchCommand",
    "SetApplicationId",
    "GetStatus",
    "CreateAuthorizationCodeVerifier",
    "VerifierText",
    "VerifierChallenge",
    "GetDefaultPresenceScopes",
    "ArgsSetClientId",
    "ArgsSetScopes",
    "ArgsSetCodeChallenge",
    "Authorize",
    "AbortAuthorize",
    "GetToken",
    "RefreshToken",
    "RevokeToken",
    "UpdateToken",
    "Connect",
    "Disconnect",
    "ActivityCreate",
    "ActivitySetter",
    "TimestampsSetter",
    "AssetsSetter",
    "PartySetter",
    "SecretsSetter",
    "UpdateRichPresence",
    "ClearRichPresence",
    "SendActivityInvite",
    "GetRelationships",
    "RelationshipType",
    "RelationshipUser",
    "RelationshipId",
    "UserDisplayName",
    "UserAvatarUrl",
    "UserStatus",
    "RunCallbacks",
};
static_assert(kOpNames.back() != nullptr, "every Op needs its name");

}  // namespace

const char* opName(Op op) { return kOpNames[indexOf(op)]; }

std::optional<Op> opNamed(std::string_view name) {
    auto const found = std::find(kOpNames.begin(), kOpNames.end(), name);
    if (found == kOpNames.end()) {
        return std::nullopt;
    }
    return static_cast<Op>(std::distance(kOpNames.begin(), found));
}

std::vector<Call> journal() {
    Guard lock = simulator().lock();
    return simulator().session.journal;
}

std::vector<Call> journalOf(Op op) {
    Guard lock = simulator().lock();
    std::vector<Call> calls;
    std::ranges::copy_if(simulator().session.journal, std::back_inserter(calls),
                         [op](Call const& call) { return call.op == op; });
    return calls;
}

void clearJournal() {
    Guard lock = simulator().lock();
    simulator().session.journal.clear();
}

std::optional<SubmittedActivity> lastActivity() {
    Guard lock = simulator().lock();
    std::optional<ShownActivity> const& shown = simulator().session.shownActivity;
    return shown ? std::optional(shown->activity) : std::nullopt;
}

int liveClients() {
    Guard lock = simulator().lock();
    return static_cast<int>(simulator().clients.size());
}

std::optional<std::string> registeredLaunchCommand() {
    Guard lock = simulator().lock();
    ClientState const* newest = newestClient(lock);
    return newest ? newest->launchCommand : std::nullopt;
}

uint64_t applicationId() {
    Guard lock = simulator().lock();
    ClientState const* newest = newestClient(lock);
    return newest ? newest->applicationId : 0;
}

discordpp::Client::Status status() {
    Guard lock = simulator().lock();
    ClientState const* newest = newestClient(lock);
    return newest ? newest->status : discordpp::Client::Status::Disconnected;
}

std::vector<bool> refreshTextsWiped() {
    Guard lock = simulator().lock();
    return simulator().session.refreshTextsWiped;
}

std::vector<std::string> contractBreaches() {
    Guard lock = simulator().lock();
    Session const& session = simulator().session;
    std::vector<std::string> breaches = session.contractBreaches;
    breaches.insert(breaches.end(), static_cast<std::size_t>(session.breachesUnrecorded),
                    "a client was destroyed inside its own callback");
    Simulator const& sim = simulator();
    if (uint64_t const concurrent = sim.concurrentEntries.load(std::memory_order_relaxed); concurrent > 0) {
        breaches.push_back("a thread entered the SDK while another was inside, " + std::to_string(concurrent) +
                           " times seen, the last at " + sim.lastConcurrentEntry.load(std::memory_order_relaxed));
    }
    return breaches;
}

}  // namespace velmora_sim
