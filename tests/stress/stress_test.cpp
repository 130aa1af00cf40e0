// Every native from many game threads at once, several threads starting,
// stopping and signing in at once, one pumping, and an asynchronous Discord
// that delivers status changes, tokens, invite outcomes, join secrets and log
// lines from threads of its own: no data race (ThreadSanitizer), no deadlock
// (the watchdog), every answer the game polls keeps its promise, and after
// each storm the client left published walks the whole road (a second click
// gets past a sign-in the player abandoned), Discord ends up showing the
// presence the game asked for last, no refresh token Discord issued is lost,
// no client ended inside its own callback and no two threads were inside
// the SDK at once. Discord fails in the storms as it really does: rate
// limits, an authorization nobody answers.
//
// The pump runs on one thread, as a game runs it; nativeShutdown's own run of
// the pump is the only other one. Game threads call nativeInit only with ids
// it refuses; the lifecycle threads mark the client generations
// (lifecycle_generations.h) around every nativeInit and nativeShutdown.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bridge/base/due_work.h"
#include "diagnostic_lines.h"
#include "game_calls.h"
#include "invariants.h"
#include "lifecycle_generations.h"
#include "road_after_storm.h"
#include "support/library_test.h"
#include "support/refresh_ledger.h"
#include "support/rounds.h"
#include "support/session_walk.h"
#include "watchdog.h"

namespace velmora_tests {
namespace {

using namespace std::chrono_literals;
using velmora_stress::GameCalls;
using velmora_stress::Invariants;
using velmora_stress::JavaText;
using velmora_stress::narrowed;
using velmora_stress::widened;

constexpr int kGameThreads = 16;
// Then the lifecycle threads, the pump and the Discord driver.
constexpr int kLifecycleThreads = 3;
constexpr int kFirstLifecycle = kGameThreads;
constexpr int kPump = kGameThreads + kLifecycleThreads;
constexpr int kDriver = kPump + 1;
constexpr int kThreads = kDriver + 1;
// Each storm ends with the lifecycle threads' last race and the road after it.
constexpr std::chrono::milliseconds kStormLength{400};

// How many storms beyond the chosen duration a run may take to reach the
// races: counted in storms, so that a slow machine takes longer, not fails.
constexpr uint64_t kMostStormsUntilTheRaces = 25;

// A few seconds by default; VELMORA_STRESS_SECONDS runs it longer.
std::chrono::duration<double> stressDuration() {
    char const* seconds = std::getenv("VELMORA_STRESS_SECONDS");
    double const chosen = seconds != nullptr ? std::atof(seconds) : 0.0;
    return std::chrono::duration<double>(chosen > 0 ? chosen : 2.0);
}

std::u16string const& javaText(size_t index) {
    static std::vector<std::u16string> const texts = {
        u"",
        u"x",
        u"Exploring the rift",
        u"\u00e9",
        std::u16string{char16_t{0xD800}, u'!'},  // a lone surrogate, as Java allows
        u"\U0001F600 grin",
        u"tab\tand\nline",
        std::u16string(3000, u'a'),
    };
    return texts[index % texts.size()];
}

JavaText someText(std::mt19937_64& random) {
    size_t const pick = random() % 9;
    if (pick == 8) {
        return std::nullopt;
    }
    return javaText(pick);
}

JavaText someUserId(std::mt19937_64& random) {
    static constexpr std::u16string_view kUserIds[] = {
        u"310000000000000001",  // a friend
        u"310000000000000002",
        u"310000000000000004",  // blocked: the SDK rejects it
        u"0",
        u"",
        u"abc",
        u"18446744073709551615",
        u"18446744073709551616",
        u"000000000000000000001",
        u"+1",
        u" 1",
        u"\uFF11",
    };
    size_t const pick = random() % (std::size(kUserIds) + 1);
    if (pick == std::size(kUserIds)) {
        return std::nullopt;
    }
    return kUserIds[pick];
}

velmora_stress::PresenceArguments somePresence(std::mt19937_64& random) {
    velmora_stress::PresenceArguments presence;
    for (JavaText* text : {&presence.details, &presence.state, &presence.largeImage, &presence.largeText,
                           &presence.smallImage, &presence.smallText, &presence.partyId, &presence.joinSecret}) {
        *text = someText(random);
    }
    presence.startTimestamp = static_cast<jlong>(random() % 3) - 1;
    presence.partySize = static_cast<jint>(random() % 6) - 1;
    presence.partyMax = static_cast<jint>(random() % 6) - 1;
    presence.partyPublic = random() % 2 == 0;
    return presence;
}

// A random pause of up to longest. A sleep below a millisecond returns at
// once under winpthreads, so what it leaves of the pause is spent yielding.
void pause(std::mt19937_64& random, std::chrono::microseconds longest) {
    auto const longestCount = static_cast<uint64_t>(longest.count());
    std::chrono::microseconds const chosen(static_cast<int64_t>(random() % (longestCount + 1)));
    auto const until = std::chrono::steady_clock::now() + chosen;
    std::this_thread::sleep_for(chosen);
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::yield();
    }
}

class StressTest : public LibraryTest {
protected:
    // A game thread: any native but the pump and the lifecycle, at random.
    void playGame(int index, uint64_t seed) {
        GameCalls calls(jvm);
        std::mt19937_64 random(seed);
        while (!stopping_) {
            switch (random() % 10) {
                case 0:
                    invariants_.statusLine(calls.socialStatus());
                    break;
                case 1:
                    calls.authorize();
                    break;
                case 2:
                    if (auto const token = calls.takeRefreshToken()) {
                        keepRefreshToken(*token);
                    }
                    break;
                case 3:
                    calls.updatePresence(somePresence(random));
                    break;
                case 4:
                    calls.clearPresence();
                    break;
                case 5:
                    calls.sendInvite(someUserId(random));
                    break;
                case 6:
                    if (auto const outcome = calls.pollInviteResult()) {
                        invariants_.inviteResult(*outcome);
                    }
                    break;
                case 7: {
                    uint64_t const polledFrom = generations_.current();
                    auto const secret = calls.pollJoinSecret();
                    if (secret) {
                        invariants_.joinSecret(index, narrowed(*secret), polledFrom, generations_.current());
                        ++joinSecretsPolled_;
                    }
                    break;
                }
                case 8:
                    invariants_.friendRecords(calls.friends());
                    break;
                default:
                    // Refused at once, whatever else it is given.
                    EXPECT_FALSE(calls.init(-static_cast<jlong>(random() % 2), javaText(random()), javaText(random())));
                    break;
            }
            ++calls_[static_cast<size_t>(index)];
        }
    }

    void keepRefreshToken(std::u16string const& token) {
        auto const ascii = narrowed(token);
        EXPECT_TRUE(ascii.has_value()) << "a refresh token that is not ASCII";
        invariants_.refreshToken(ascii.value_or(""));
        std::lock_guard const lock(vaultMutex_);
        vault_ = ascii.value_or("");
    }

    // Starts a client with any kind of saved token: one Discord issued, the
    // one the game took last, one too short to use, or none.
    void start(GameCalls& calls, std::mt19937_64& random) {
        std::u16string savedToken;
        switch (random() % 4) {
            case 0: {
                std::string const minted = velmora_sim::mintRefreshToken();
                {
                    std::lock_guard const lock(vaultMutex_);
                    minted_.insert(minted);
                }
                savedToken = widened(minted);
                break;
            }
            case 1: {
                std::lock_guard const lock(vaultMutex_);
                savedToken = widened(vault_);
                break;
            }
            case 2:
                savedToken = u"too short";
                break;
            default:
                break;
        }
        JavaText const launchCommand = random() % 2 == 0 ? JavaText(u"velmora://stress") : std::nullopt;
        velmora_stress::LifecycleGenerations::Call const marked(generations_);
        EXPECT_TRUE(calls.init(kApplicationId, launchCommand, savedToken));
    }

    void stop(GameCalls& calls) {
        velmora_stress::LifecycleGenerations::Call const marked(generations_);
        calls.shutdown();
    }

    // 0 a start, 1 a stop, 2 a sign-in.
    void lifecycleCall(GameCalls& calls, std::mt19937_64& random, uint64_t which) {
        switch (which % 3) {
            case 0:
                start(calls, random);
                break;
            case 1:
                stop(calls);
                break;
            default:
                calls.authorize();
                break;
        }
    }

    // A lifecycle thread. Rounds begin together, each with a burst of starts,
    // stops and sign-ins that overlap those of the other lifecycle threads,
    // then a calm in which the last client can sign in and connect. The last
    // round is a race of one call each: a start, a stop, a sign-in.
    void callLifecycle(int index, uint64_t seed) {
        GameCalls calls(jvm);
        std::mt19937_64 random(seed);
        size_t const progress = static_cast<size_t>(index);
        for (;;) {
            rounds_.arriveAndWait();
            if (lastRound_) {
                break;
            }
            for (uint64_t burst = 1 + random() % 3; burst > 0; --burst) {
                lifecycleCall(calls, random, random() % 3);
                ++calls_[progress];
                pause(random, 200us);
            }
            pause(random, 30ms);
        }
        lifecycleCall(calls, random, static_cast<uint64_t>(index - kFirstLifecycle));
        ++calls_[progress];
    }

    void pumpCallbacks() {
        GameCalls calls(jvm);
        while (!stopping_) {
            calls.runCallbacks();
            ++calls_[kPump];
            std::this_thread::yield();
        }
    }

    // What the network brings besides completions: status changes, join
    // secrets (an empty one now and then), Discord failing as it does (a
    // rate limit on a refresh, an exchange or a presence update, a player who
    // never answers an authorization, a network that drops for up to a
    // minute, a session closed, a token about to expire, a reconnect that
    // never ends), time passing, now and then an answer that arrives even
    // after its client was dropped and, rarely, log lines of every severity
    // (each is written once per live client, and the fixture reads them all
    // back for secrets).
    void driveDiscord(uint64_t seed) {
        static constexpr velmora_sim::Op kAnsweredAnyway[] = {velmora_sim::Op::Authorize, velmora_sim::Op::GetToken,
                                                              velmora_sim::Op::RefreshToken,
                                                              velmora_sim::Op::UpdateToken};
        static constexpr velmora_sim::Op kRateLimited[] = {velmora_sim::Op::GetToken, velmora_sim::Op::RefreshToken,
                                                           velmora_sim::Op::UpdateRichPresence};
        std::mt19937_64 random(seed);
        while (!stopping_) {
            uint64_t const pick = random() % 256;
            if (pick < 96) {
                velmora_sim::queueJoinSecret(velmora_stress::joinSecretTag(generations_.current(), ++joinSequence_));
            } else if (pick < 112) {
                velmora_sim::queueJoinSecret("");
            } else if (pick < 176) {
                velmora_sim::queueStatus(static_cast<discordpp::Client::Status>(random() % 7),
                                         static_cast<discordpp::Client::Error>(random() % 4),
                                         static_cast<int32_t>(random() % 100));
            } else if (pick < 180) {
                velmora_sim::Outcome answeredAnyway;
                answeredAnyway.deliverAfterDrop = true;
                velmora_sim::scriptOutcome(kAnsweredAnyway[random() % std::size(kAnsweredAnyway)], answeredAnyway);
            } else if (pick < 188) {
                velmora_sim::scriptOutcome(kRateLimited[random() % std::size(kRateLimited)],
                                           velmora_sim::rateLimited(0.001F * static_cast<float>(1 + random() % 5)));
            } else if (pick == 188) {
                velmora_sim::scriptOutcome(velmora_sim::Op::Authorize, velmora_sim::unanswered());
            } else if (pick == 189) {
                velmora_sim::emitLog("stress line " + std::to_string(joinSequence_),
                                     static_cast<discordpp::LoggingSeverity>(1 + random() % 4));
            } else if (pick < 192) {
                velmora_sim::networkDownFor(std::chrono::milliseconds(random() % 60'000));
            } else if (pick == 192) {
                velmora_sim::revokeAccessTokens();
            } else if (pick < 195) {
                velmora_sim::signalTokenExpiring();
            } else if (pick == 195) {
                velmora_sim::stickInReconnecting();
            } else if (pick < 200) {
                // Time passes, for the library's waits and Discord's alike.
                auto const passing = std::chrono::milliseconds(random() % 5'000);
                velmora_discord::advanceDueClock(passing);
                velmora_sim::advanceClock(passing);
            }
            ++calls_[kDriver];
            pause(random, 200us);
        }
    }

    // One storm: every thread for about kStormLength, the lifecycle threads'
    // last race, then the checks on what it left.
    void storm(uint64_t seed) {
        velmora_sim::setAsynchronous(true, 1ms);
        velmora_sim::setPresenceRateLimit(20, 20ms);
        stopping_ = false;
        lastRound_ = false;
        std::vector<std::thread> threads;
        velmora_stress::Watchdog watchdog(calls_, 30s);
        for (int index = 0; index < kGameThreads; ++index) {
            threads.emplace_back([this, index, seed] { playGame(index, seed + static_cast<uint64_t>(index)); });
        }
        std::vector<std::thread> lifecycle;
        for (int index = kFirstLifecycle; index < kPump; ++index) {
            lifecycle.emplace_back([this, index, seed] { callLifecycle(index, seed + static_cast<uint64_t>(index)); });
        }
        threads.emplace_back([this] { pumpCallbacks(); });
        threads.emplace_back([this, seed] { driveDiscord(seed + 200); });

        std::this_thread::sleep_for(kStormLength);
        lifecycleStopping_ = true;
        for (auto& thread : lifecycle) {
            thread.join();
        }
        lifecycleStopping_ = false;
        stopping_ = true;
        for (auto& thread : threads) {
            thread.join();
        }
        watchdog.stop();
        checkWhatTheStormLeft(seed);
    }

    // A refresh token taken and a join secret checked for order.
    bool reachedTheRaces() const {
        return !invariants_.refreshTokensTaken().empty() && invariants_.joinSecretsOrdered() > 0;
    }

    void checkWhatTheStormLeft(uint64_t seed) {
        GameCalls calls(jvm);
        velmora_stress::settle(calls);
        if (auto const token = calls.takeRefreshToken()) {
            keepRefreshToken(*token);
        }
        std::set<std::string> minted;
        {
            std::lock_guard const lock(vaultMutex_);
            minted = minted_;
        }
        auto const taken = invariants_.refreshTokensTaken();
        auto const issued = velmora_tests::issuedRefreshTokens(velmora_sim::issuedSecrets(), minted,
                                                               velmora_sim::journalOf(velmora_sim::Op::UpdateToken));
        EXPECT_EQ(velmora_tests::lostRefreshTokens(issued, {taken.begin(), taken.end()}), 0U)
            << "refresh tokens Discord issued that never reached the game, none newer either";
        EXPECT_EQ(velmora_sim::contractBreaches(), std::vector<std::string>{})
            << "a client ended inside its own callback, or two threads were inside the SDK at once";

        {
            velmora_stress::LifecycleGenerations::Call const marked(generations_);
            velmora_stress::walkTheRoad(calls, kApplicationId);
        }
        velmora_stress::showTheLastPresence(jvm, seed);
        velmora_sim::setPresenceRateLimit(0, 0ms);
        // The road's sign-in issued a token of its own.
        if (auto const token = calls.takeRefreshToken()) {
            keepRefreshToken(*token);
        }
        ++storms_;
    }

    Invariants invariants_{kGameThreads};
    std::atomic<bool> stopping_{false};
    std::atomic<bool> lifecycleStopping_{false};
    // Decided as each round starts, read by the lifecycle threads after it.
    bool lastRound_ = false;
    Rounds rounds_{kLifecycleThreads, [this] { lastRound_ = lifecycleStopping_.load(); }};
    std::array<std::atomic<uint64_t>, kThreads> calls_{};  // by thread, for the watchdog
    velmora_stress::LifecycleGenerations generations_;
    uint64_t joinSequence_ = 0;  // the driver's
    std::atomic<uint64_t> joinSecretsPolled_{0};
    uint64_t storms_ = 0;
    std::mutex vaultMutex_;         // guards vault_ and minted_
    std::string vault_;             // the last refresh token the game took, for the next start
    std::set<std::string> minted_;  // the saved tokens the lifecycle threads made up
};

TEST_F(StressTest, EveryNativeFromManyThreadsKeepsEveryPromise) {
    auto const duration = stressDuration();
    uint64_t const seed = std::random_device{}();

    // On a machine slow for this many threads (two cores, an emulation
    // layer, a busy machine) a few seconds may not reach the races: it storms
    // on until they are, for a number of storms.
    auto const started = std::chrono::steady_clock::now();
    uint64_t stormsBeyondTheDuration = 0;
    for (;;) {
        storm(seed + storms_ * 1000);
        bool const pastTheDuration = std::chrono::steady_clock::now() - started >= duration;
        if (HasFailure() ||
            (pastTheDuration && (reachedTheRaces() || ++stormsBeyondTheDuration > kMostStormsUntilTheRaces))) {
            break;
        }
    }
    std::chrono::duration<double> const ran = std::chrono::steady_clock::now() - started;
    shutdown();
    std::string const written = diagnostics->text();
    diagnostics.emplace();  // the fixture goes on with a fresh capture
    velmora_stress::checkDiagnosticLines(written);

    auto const breaches = invariants_.breaches();
    EXPECT_EQ(breaches.statusLine, 0U) << "status lines that are none of the fifteen texts";
    EXPECT_EQ(breaches.refreshTokenTwice, 0U) << "refresh tokens handed to the game twice";
    EXPECT_EQ(breaches.joinSecretUnknown, 0U) << "join secrets that were never queued";
    EXPECT_EQ(breaches.joinSecretTwice, 0U) << "join secrets polled twice";
    EXPECT_EQ(breaches.joinSecretOutOfOrder, 0U) << "join secrets a thread polled out of order";
    EXPECT_EQ(breaches.inviteResult, 0U) << "invite outcomes that are none of the two texts";
    EXPECT_EQ(breaches.friendRecords, 0U) << "friend lists that are not the simulated friends";

    auto const issued = velmora_sim::issuedSecrets();
    auto const tokens = invariants_.refreshTokensTaken();
    for (std::string const& token : tokens) {
        EXPECT_TRUE(std::ranges::find(issued, token) != issued.end()) << "a refresh token Discord never issued";
    }
    for (std::u16string const& text : invariants_.statusTextsSeen()) {
        EXPECT_FALSE(containsIssuedSecret(narrowed(text).value_or(""))) << "a secret in the status line";
    }
    // The run reached what it is meant to race.
    EXPECT_GT(tokens.size(), 0U);
    EXPECT_GT(invariants_.joinSecretsOrdered(), 0U);

    uint64_t totalCalls = 0;
    for (auto const& calls : calls_) {
        totalCalls += calls.load();
    }
    std::printf(
        "stress: %d threads, %llu storms, %.1f s, %llu calls; %zu refresh tokens taken, %llu join secrets polled "
        "(%llu checked for order); seed %llu\n",
        kThreads, static_cast<unsigned long long>(storms_), ran.count(), static_cast<unsigned long long>(totalCalls),
        tokens.size(), static_cast<unsigned long long>(joinSecretsPolled_.load()),
        static_cast<unsigned long long>(invariants_.joinSecretsOrdered()), static_cast<unsigned long long>(seed));
    RecordProperty("threads", kThreads);
    RecordProperty("calls", std::to_string(totalCalls));
}

// A storm may leave the current client's sign-in waiting for a player who
// never answers: its line says so, and the road goes on with another click.
TEST_F(StressTest, TheRoadGoesOnFromASignInLeftWaitingForThePlayer) {
    GameCalls calls(jvm);
    ASSERT_TRUE(calls.init(kApplicationId, std::nullopt, std::nullopt));
    velmora_sim::scriptOutcome(velmora_sim::Op::Authorize, velmora_sim::unanswered());
    ASSERT_TRUE(calls.authorize());
    velmora_stress::walkTheRoad(calls, kApplicationId);
}

// Random sequences of the connection table's events, each from a random
// state: after each sequence a healthy Discord, and every promise of the
// table kept. Seeded; the seed is printed, and VELMORA_STRESS_SEED replays it.
class RandomEvents : public SessionWalk {};

TEST_F(RandomEvents, KeepEveryPromiseOfTheTable) {
    char const* const replay = std::getenv("VELMORA_STRESS_SEED");
    uint64_t const seed = replay != nullptr ? std::strtoull(replay, nullptr, 10) : std::random_device{}();
    std::printf("random events: seed %llu\n", static_cast<unsigned long long>(seed));
    SCOPED_TRACE(testing::Message() << "seed " << seed << " (VELMORA_STRESS_SEED replays it)");
    std::mt19937_64 random(seed);
    auto const until = std::chrono::steady_clock::now() + stressDuration() / 4;
    constexpr int kFewestSequences = 100;
    constexpr size_t kLongestSequence = 6;
    for (int sequence = 0; sequence < kFewestSequences || std::chrono::steady_clock::now() < until; ++sequence) {
        startOver();
        velmora_discord::Phase const from = kReachablePhases[random() % std::size(kReachablePhases)];
        Answer const answer = kEveryAnswer[random() % std::size(kEveryAnswer)];
        std::vector<Happening> happenings(1 + random() % kLongestSequence);
        for (Happening& happening : happenings) {
            happening = kEveryHappening[random() % std::size(kEveryHappening)];
        }
        testing::Message path;
        path << "sequence " << sequence << ": from " << velmora_discord::phaseName(from) << " answering "
             << answerName(answer);
        for (Happening const happening : happenings) {
            path << ", " << happeningName(happening);
        }
        SCOPED_TRACE(path);
        ASSERT_NO_FATAL_FAILURE(reach(from, answer));
        for (Happening const happening : happenings) {
            ASSERT_NO_FATAL_FAILURE(happen(happening));
        }
        ASSERT_NO_FATAL_FAILURE(expectEveryPromiseKept());
        if (HasFailure()) {
            return;
        }
    }
}

}  // namespace
}  // namespace velmora_tests
