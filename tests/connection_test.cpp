// The connection's table: what it promises for every state, event and
// what the session knows besides, and the same walked through the natives,
// from each state each event, then a healthy Discord.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "session/connection.h"
#include "session/status_texts.h"
#include "support/session_walk.h"

namespace velmora_tests {
namespace {

using velmora_discord::Event;
using velmora_discord::Facts;
using velmora_discord::Phase;
using velmora_discord::Step;
using velmora_discord::TokenRequest;
using Status = discordpp::Client::Status;

constexpr TokenRequest kEveryRequest[] = {TokenRequest::None,     TokenRequest::SavedSession,
                                          TokenRequest::Exchange, TokenRequest::ClosedSession,
                                          TokenRequest::Renewal,  TokenRequest::Update};
constexpr Status kEveryStatus[] = {Status::Disconnected, Status::Connecting,    Status::Connected, Status::Ready,
                                   Status::Reconnecting, Status::Disconnecting, Status::HttpWait};

// Every combination of what the table reads.
std::vector<Facts> everyFacts() {
    std::vector<Facts> all;
    for (TokenRequest const pending : kEveryRequest) {
        for (bool const holds : {false, true}) {
            for (bool const taken : {false, true}) {
                for (bool const waiting : {false, true}) {
                    for (bool const mayRestore : {false, true}) {
                        for (Status const status : kEveryStatus) {
                            all.push_back({pending, holds, taken, waiting, mayRestore, status});
                        }
                    }
                }
            }
        }
    }
    return all;
}

bool signedIn(Phase phase) {
    return phase == Phase::Connecting || phase == Phase::Ready || phase == Phase::Reconnecting ||
           phase == Phase::Dropped || phase == Phase::ClosedRestoring || phase == Phase::Renewing;
}

// An answer to a request only arrives while that request is under way.
bool possible(Event event, Facts const& facts) {
    switch (event) {
        case Event::TokensIssued:
        case Event::TokenAgain:
        case Event::TokenRefused:
        case Event::TokenEnded:
            return facts.pending != TokenRequest::None && facts.pending != TokenRequest::Update;
        case Event::TokenApplied:
        case Event::TokenUpdateAgain:
        case Event::TokenUpdateFailed:
            return facts.pending == TokenRequest::Update;
        case Event::PlayerApproved:
        case Event::PlayerDeclined:
            return facts.attemptWaiting;
        default:
            return true;
    }
}

std::string describe(Phase phase, Event event, Facts const& facts) {
    return std::string(velmora_discord::phaseName(phase)) + " + " + std::string(velmora_discord::eventName(event)) +
           " (pending " + std::to_string(int(facts.pending)) + ", holds " + std::to_string(facts.holdsRefreshToken) +
           ", taken " + std::to_string(facts.tokenTaken) + ", waiting " + std::to_string(facts.attemptWaiting) +
           ", may restore " + std::to_string(facts.mayRestore) + ", client " + std::to_string(int(facts.clientStatus)) +
           ")";
}

TEST(ConnectionTable, EveryStepKeepsTheTablesPromises) {
    namespace text = velmora_discord::status_text;
    for (Phase const phase : velmora_discord::kEveryPhase) {
        for (Event const event : velmora_discord::kEveryEvent) {
            for (Facts const& facts : everyFacts()) {
                if (!possible(event, facts)) {
                    continue;
                }
                SCOPED_TRACE(describe(phase, event, facts));
                Step const next = step(phase, event, facts);
                if (next.text != nullptr) {
                    EXPECT_TRUE(std::ranges::find(text::kEvery, std::string(next.text)) != std::end(text::kEvery));
                }
                // Only a click or a sign-out is refused, and a refusal changes nothing.
                if (next.refuse) {
                    EXPECT_TRUE(event == Event::Click || event == Event::SignOut);
                    EXPECT_EQ(next.next, phase);
                    EXPECT_EQ(next.text, nullptr);
                }
                // One token request at a time: a new one only when none is under way, or it ends.
                if (next.send != TokenRequest::None) {
                    EXPECT_TRUE(facts.pending == TokenRequest::None || next.endRequest);
                }
                if (next.send == TokenRequest::ClosedSession || next.send == TokenRequest::Renewal) {
                    EXPECT_TRUE(facts.holdsRefreshToken);
                }
                if (next.send == TokenRequest::ClosedSession) {
                    EXPECT_TRUE(facts.mayRestore) << "a restore past the bound";
                }
                // A connection is made with a token in: never while an update is under way.
                if (next.connect) {
                    EXPECT_TRUE(facts.pending != TokenRequest::Update || next.endRequest);
                }
                // Only Discord's refusal asks the player to authorize again.
                if (next.next == Phase::AskedThePlayer && phase != Phase::AskedThePlayer) {
                    EXPECT_EQ(event, Event::TokenRefused);
                }
                if (next.text != nullptr && std::string_view(next.text) == text::kSessionExpired) {
                    EXPECT_EQ(event, Event::TokenRefused);
                }
                // A signed-in session with its token, and restores left, needs the
                // player only when Discord refused or ended it, or disconnected it
                // with nobody asking.
                bool const mendable = signedIn(phase) && facts.holdsRefreshToken && facts.mayRestore &&
                                      facts.pending != TokenRequest::Exchange;
                bool const endedByDiscord = event == Event::TokenRefused || event == Event::TokenEnded ||
                                            event == Event::TokenUpdateFailed || event == Event::DisconnectedUnasked;
                bool const endedByThePlayer = event == Event::SignOut;
                if (mendable && !endedByDiscord && !endedByThePlayer) {
                    EXPECT_TRUE(next.next != Phase::NoSignIn && next.next != Phase::AskedThePlayer)
                        << "goes to " << velmora_discord::phaseName(next.next);
                }
                // A sign-out leaves nothing under way: the player starts afresh.
                if (event == Event::SignOut && !next.refuse) {
                    EXPECT_EQ(next.next, Phase::NoSignIn);
                    EXPECT_TRUE(next.endRequest && next.forgetRefreshToken && next.endAttempt);
                    EXPECT_EQ(next.send, TokenRequest::None);
                    EXPECT_FALSE(next.connect || next.reconnectLater);
                }
                // A click starts a sign-in or is refused; nothing else starts one.
                EXPECT_EQ(next.startAuthorization, event == Event::Click && !next.refuse);
            }
        }
    }
}

// The walk: from each state the game can reach, each event, then a healthy
// Discord and a network that is up.
struct WalkCase {
    Phase phase;
    Happening happening;
    Answer answer;
};

void PrintTo(WalkCase const& walk, std::ostream* out) {
    *out << velmora_discord::phaseName(walk.phase) << " + " << happeningName(walk.happening);
    if (walk.happening == Happening::TheRequestAnswers) {
        *out << " " << answerName(walk.answer);
    }
}

std::vector<WalkCase> everyWalk() {
    std::vector<WalkCase> walks;
    for (Phase const phase : kReachablePhases) {
        for (Happening const happening : kEveryHappening) {
            if (happening != Happening::TheRequestAnswers) {
                walks.push_back({phase, happening, Answer::Issued});
            } else if (holdsARequest(phase)) {
                for (Answer const answer : kEveryAnswer) {
                    walks.push_back({phase, happening, answer});
                }
            }
        }
    }
    return walks;
}

class ConnectionWalk : public SessionWalk, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(ConnectionWalk, KeepsEveryPromiseOnceDiscordIsHealthy) {
    WalkCase const& walk = GetParam();
    ASSERT_NO_FATAL_FAILURE(reach(walk.phase, walk.answer));
    ASSERT_NO_FATAL_FAILURE(happen(walk.happening));
    expectEveryPromiseKept();
}

INSTANTIATE_TEST_SUITE_P(FromEachState, ConnectionWalk, ::testing::ValuesIn(everyWalk()), [](auto const& test) {
    std::string name =
        std::string(velmora_discord::phaseName(test.param.phase)) + "_" + happeningName(test.param.happening);
    if (test.param.happening == Happening::TheRequestAnswers) {
        name += std::string("_") + answerName(test.param.answer);
    }
    return name;
});

}  // namespace
}  // namespace velmora_tests
