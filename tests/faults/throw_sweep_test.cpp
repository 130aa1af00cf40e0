// A throw from every SDK operation the library calls, of a standard exception
// and of a value of another type, in every native and callback that calls
// it: nothing escapes, the native answers as it does on failure, says so on
// the diagnostic stream only where it promises to, leaves every lock free
// and a valid status line, and the library still works afterwards. The exact
// state each failure leaves is told by the tests of each family; this sweep
// holds every pair to what all of them share.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "scenarios.h"

namespace velmora_faults {
namespace {

using velmora_sim::Op;
using velmora_sim::ThrowKind;

struct ThrowPair {
    Scenario scenario;
    Op op;
    // A request the library sends again later, as Discord never got it: the
    // native that made it answers as it does when it goes.
    bool sentAgainLater = false;
};

void PrintTo(ThrowPair const& pair, std::ostream* out) {
    *out << nameOf(pair.scenario) << ", " << velmora_sim::opName(pair.op);
}

// Every SDK operation each native and each callback reaches.
constexpr ThrowPair kThrowPairs[] = {
    {Scenario::Init, Op::ClearRichPresence},  // of the client it replaces
    {Scenario::Init, Op::ClientCreate},
    {Scenario::Init, Op::AddLogCallback},
    {Scenario::Init, Op::SetActivityJoinCallback},
    {Scenario::Init, Op::SetStatusChangedCallback},
    {Scenario::Init, Op::SetTokenExpirationCallback},
    {Scenario::Init, Op::RegisterLaunchCommand},
    {Scenario::Init, Op::SetApplicationId},
    {Scenario::Init, Op::RefreshToken, true},
    {Scenario::Shutdown, Op::ClearRichPresence},
    {Scenario::Shutdown, Op::RunCallbacks},
    {Scenario::RunCallbacks, Op::RunCallbacks},
    {Scenario::Authorize, Op::GetStatus},
    {Scenario::Authorize, Op::CreateAuthorizationCodeVerifier},
    {Scenario::Authorize, Op::VerifierText},
    {Scenario::Authorize, Op::GetDefaultPresenceScopes},
    {Scenario::Authorize, Op::ArgsSetClientId},
    {Scenario::Authorize, Op::ArgsSetScopes},
    {Scenario::Authorize, Op::VerifierChallenge},
    {Scenario::Authorize, Op::ArgsSetCodeChallenge},
    {Scenario::Authorize, Op::Authorize},
    {Scenario::UpdatePresence, Op::ActivityCreate},
    {Scenario::UpdatePresence, Op::ActivitySetter},
    {Scenario::UpdatePresence, Op::TimestampsSetter},
    {Scenario::UpdatePresence, Op::AssetsSetter},
    {Scenario::UpdatePresence, Op::PartySetter},
    {Scenario::UpdatePresence, Op::SecretsSetter},
    {Scenario::UpdatePresence, Op::UpdateRichPresence},
    {Scenario::ClearPresence, Op::ClearRichPresence},
    {Scenario::SendInvite, Op::GetStatus},
    {Scenario::SendInvite, Op::SendActivityInvite},
    {Scenario::GetFriends, Op::GetStatus},
    {Scenario::GetFriends, Op::GetRelationships},
    {Scenario::GetFriends, Op::RelationshipType},
    {Scenario::GetFriends, Op::RelationshipUser},
    {Scenario::GetFriends, Op::RelationshipId},
    {Scenario::GetFriends, Op::UserDisplayName},
    {Scenario::GetFriends, Op::UserAvatarUrl},
    {Scenario::GetFriends, Op::UserStatus},
    {Scenario::AuthorizationCallback, Op::GetToken},
    {Scenario::TokenExchangeCallback, Op::UpdateToken},
    {Scenario::RefreshCallback, Op::UpdateToken},
    {Scenario::TokenUpdateCallback, Op::GetStatus},
    {Scenario::TokenUpdateCallback, Op::Connect},
};

bool listed(Scenario scenario, Op op) {
    return std::ranges::any_of(kThrowPairs,
                               [&](ThrowPair const& pair) { return pair.scenario == scenario && pair.op == op; });
}

// The diagnostic line a native promises for a caught throw, if any.
std::string promisedReport(Scenario scenario, ThrowKind kind) {
    std::string const label = reportLabel(scenario) != nullptr ? reportLabel(scenario) : "";
    if (label.empty()) {
        return {};
    }
    if (label == "GetRelationships") {
        return kind == ThrowKind::Standard ? "[DiscordSDK] GetRelationships: simulated failure\n" : "";
    }
    return kind == ThrowKind::Standard ? "[DiscordSDK] " + label + " exception: simulated failure\n"
                                       : "[DiscordSDK] " + label + " unknown exception\n";
}

// What a scenario's run can be seen to have done.
struct Observation {
    std::string answer;
    std::string status;
    std::string written;
    bool activityShown;
    int queuedCallbacks;
    int liveClients;
    bool operator==(Observation const&) const = default;
};

using ThrowCase = std::tuple<ThrowPair, ThrowKind>;

class ThrowSweep : public ScenarioTest, public ::testing::WithParamInterface<ThrowCase> {
protected:
    Observation run(Scenario scenario) {
        size_t const before = diagnostics->text().size();
        std::string answer = act(scenario);
        return {std::move(answer),
                status(),
                diagnostics->text().substr(before),
                velmora_sim::lastActivity().has_value(),
                velmora_sim::queuedCallbacks(),
                velmora_sim::liveClients()};
    }
};

TEST_P(ThrowSweep, NothingEscapesAndTheLibraryStillWorks) {
    auto const& [pair, kind] = GetParam();
    startOver();
    prepare(pair.scenario);
    Observation const healthy = run(pair.scenario);

    startOver();
    prepare(pair.scenario);
    velmora_sim::scriptFault({pair.op, 1, kind, "simulated failure"});
    Observation const faulted = run(pair.scenario);

    EXPECT_NE(faulted, healthy) << "the throw never happened, or made no difference";
    if (answersWithBoolean(pair.scenario)) {
        EXPECT_EQ(faulted.answer, pair.sentAgainLater ? healthy.answer : "false");
    }
    EXPECT_EQ(faulted.written, pair.sentAgainLater ? "" : promisedReport(pair.scenario, kind));
    EXPECT_FALSE(velmora_tests::containsIssuedSecret(faulted.written));
    expectKnownStatusLine();
    expectLocksFree();
    expectTheLibraryStillWorks();
}

std::vector<ThrowCase> everyPairBothWays() {
    std::vector<ThrowCase> cases;
    for (ThrowPair const& pair : kThrowPairs) {
        for (ThrowKind const kind : {ThrowKind::Standard, ThrowKind::Other}) {
            cases.emplace_back(pair, kind);
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EverySdkCall, ThrowSweep, ::testing::ValuesIn(everyPairBothWays()), [](auto const& test) {
    ThrowPair const& pair = std::get<ThrowPair>(test.param);
    return std::string(nameOf(pair.scenario)) + "_" + velmora_sim::opName(pair.op) + "_" +
           (std::get<ThrowKind>(test.param) == ThrowKind::Standard ? "Standard" : "Other");
});

class ThrowSweepTable : public ScenarioTest {};

// The client calls the simulator journals; the calls on the SDK's value
// types are not journaled and are listed from the library's code.
TEST_F(ThrowSweepTable, ListsEveryClientCallOfEachScenario) {
    for (Scenario const scenario : allScenarios()) {
        startOver();
        prepare(scenario);
        velmora_sim::clearJournal();
        act(scenario);
        for (velmora_sim::Call const& call : velmora_sim::journal()) {
            EXPECT_TRUE(listed(scenario, call.op)) << nameOf(scenario) << " calls " << velmora_sim::opName(call.op);
        }
    }
}

}  // namespace
}  // namespace velmora_faults
