#include "road_after_storm.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "bridge/base/due_work.h"
#include "session/status_texts.h"
#include "velmora_sim.h"

namespace velmora_stress {
namespace {

namespace text = velmora_discord::status_text;
using Status = discordpp::Client::Status;

// Far more than a sign-in and the connection take, one step per pump, and
// the waits Discord's rate limits and backoffs ask for.
constexpr int kMostPumps = 100;
// A player who finds the sign-in waiting clicks again; more than the attempts
// the storm can have left unanswered.
constexpr int kMostClicks = 40;
constexpr int kFramesBeforeAnotherClick = 5;

std::string statusLine(GameCalls& calls) { return narrowed(calls.socialStatus().value_or(u"")).value_or(""); }

// A second of the game's and Discord's time passes with each frame, so a
// retry that waits out a backoff or a rate limit, and the presence's pace,
// come within the pumps below.
constexpr auto kTimeEachFrame = std::chrono::seconds(1);

// The longest either side waits by itself before it asks or tells the other
// something again: the library's backoff, the simulator's network drop.
constexpr auto kLongestWait = std::chrono::seconds(60);
// A queue that stays empty across this many frames has outlived every wait.
constexpr int kQuietFramesOfASettledDiscord = static_cast<int>(kLongestWait / kTimeEachFrame) + 1;
// Only a guard against a library that keeps asking Discord for ever.
constexpr int kMostFramesToSettle = 10'000;

// The requests Discord answers with a completion. The pump sends what is due
// before it delivers, so a request it sends and Discord refuses at once (a
// presence update that meets a rate limit) would come and go within one
// frame; a settling frame holds these answers back and queues them after
// the frame, where the queue shows them.
constexpr velmora_sim::Op kAnsweredRequests[] = {
    velmora_sim::Op::Authorize,          velmora_sim::Op::GetToken,    velmora_sim::Op::RefreshToken,
    velmora_sim::Op::RevokeToken,        velmora_sim::Op::UpdateToken, velmora_sim::Op::UpdateRichPresence,
    velmora_sim::Op::SendActivityInvite,
};

void frame(GameCalls& calls) {
    calls.runCallbacks();
    velmora_discord::advanceDueClock(kTimeEachFrame);
    velmora_sim::advanceClock(kTimeEachFrame);
}

// One frame of settling: what Discord answered in it waits in the queue.
void settlingFrame(GameCalls& calls) {
    frame(calls);
    for (velmora_sim::Op const request : kAnsweredRequests) {
        if (velmora_sim::heldCompletions(request) > 0) {
            velmora_sim::releaseHeld(request);
            velmora_sim::holdCompletions(request);
        }
    }
}

// Nothing is in flight once Discord is settled but a sign-in that waits for
// a player who never answers, and each of the three texts a status change
// writes stands until another of the three statuses comes.
void expectTheLineFitsTheClient(std::string const& line, Status status) {
    bool const waitsForThePlayer = line == text::kOpeningAuthorization && velmora_sim::unansweredAuthorizations() > 0;
    if (!waitsForThePlayer) {
        for (char const* inFlight : {text::kNotSignedIn, text::kRestoring, text::kOpeningAuthorization,
                                     text::kExchangingCode, text::kConnecting, text::kUnreachable}) {
            EXPECT_NE(line, inFlight) << "a live client, settled, and the status line says this";
        }
    }
    struct Written {
        Status status;
        char const* line;
    };
    constexpr Written kWritten[] = {
        {Status::Ready, text::kConnected},
        {Status::Reconnecting, text::kReconnecting},
        {Status::Disconnected, text::kDisconnected},
    };
    for (Written const& shown : kWritten) {
        if (line != shown.line) {
            continue;
        }
        for (Written const& other : kWritten) {
            EXPECT_TRUE(other.status == shown.status || status != other.status)
                << "the status line reads \"" << line << "\" for a client whose status is " << static_cast<int>(status);
        }
    }
}

void pollEveryJoinSecret(GameCalls& calls) {
    for (int polls = 0; polls < 100000 && calls.pollJoinSecret(); ++polls) {
    }
}

}  // namespace

void settle(GameCalls& calls) {
    velmora_sim::setAsynchronous(false);
    for (velmora_sim::Op const request : kAnsweredRequests) {
        velmora_sim::holdCompletions(request);
    }
    int quietFrames = 0;
    int frames = 0;
    for (; frames < kMostFramesToSettle && quietFrames < kQuietFramesOfASettledDiscord; ++frames) {
        settlingFrame(calls);
        quietFrames = velmora_sim::queuedCallbacks() == 0 ? quietFrames + 1 : 0;
    }
    for (velmora_sim::Op const request : kAnsweredRequests) {
        velmora_sim::releaseHeld(request);
    }
    EXPECT_EQ(quietFrames, kQuietFramesOfASettledDiscord)
        << "Discord never settled: after " << frames << " frames the library still asks it something";
}

void walkTheRoad(GameCalls& calls, jlong applicationId) {
    settle(calls);
    if (velmora_sim::liveClients() == 0) {
        EXPECT_EQ(statusLine(calls), text::kNotSignedIn);
        EXPECT_FALSE(calls.authorize());
        ASSERT_TRUE(calls.init(applicationId, std::nullopt, std::nullopt));
    } else {
        ASSERT_EQ(velmora_sim::liveClients(), 1) << "a dropped client outlived every thread that used it";
        expectTheLineFitsTheClient(statusLine(calls), velmora_sim::status());
    }

    velmora_sim::queueStatus(Status::Disconnected);
    calls.runCallbacks();
    EXPECT_EQ(statusLine(calls), text::kDisconnected) << "the current client's status change did not reach the line";

    size_t const requestsBefore = velmora_sim::journalOf(velmora_sim::Op::Authorize).size();
    int clicks = 0;
    while (statusLine(calls) != text::kConnected && clicks < kMostClicks) {
        ASSERT_TRUE(calls.authorize()) << "the current client's sign-in is stuck";
        ++clicks;
        int framesOpening = 0;
        for (int pumps = 0; pumps < kMostPumps && statusLine(calls) != text::kConnected; ++pumps) {
            frame(calls);
            // Discord answers at once unless the player never does: then the next click aborts it.
            if (statusLine(calls) == text::kOpeningAuthorization && ++framesOpening == kFramesBeforeAnotherClick) {
                break;
            }
        }
    }
    EXPECT_EQ(statusLine(calls), text::kConnected);
    auto const requests = velmora_sim::journalOf(velmora_sim::Op::Authorize);
    ASSERT_EQ(requests.size(), requestsBefore + static_cast<size_t>(clicks));
    for (size_t request = requestsBefore; request < requests.size(); ++request) {
        EXPECT_EQ(requests[request].args.at("clientId"), std::to_string(applicationId));
    }

    pollEveryJoinSecret(calls);
    velmora_sim::queueJoinSecret("join-secret-after-the-storm");
    calls.runCallbacks();
    EXPECT_EQ(calls.pollJoinSecret(), widened("join-secret-after-the-storm"));
}

void showTheLastPresence(velmora_fake_jni::FakeJvm& jvm, uint64_t seed) {
    constexpr int kThreads = 2;
    constexpr int kUpdatesEach = 30;
    std::atomic<bool> bursting{true};
    std::thread pump([&jvm, &bursting] {
        GameCalls pumper(jvm);
        while (bursting) {
            frame(pumper);
            std::this_thread::yield();  // spreads the pumps among the bursts
        }
    });
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([&jvm, thread, seed] {
            GameCalls game(jvm);
            for (int update = 0; update < kUpdatesEach; ++update) {
                std::u16string const details = widened("burst " + std::to_string(thread) + "." +
                                                       std::to_string(update) + " of " + std::to_string(seed));
                PresenceArguments presence;
                presence.details = details;
                game.updatePresence(presence);
                if (update % 7 == 0) {
                    game.clearPresence();
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    bursting = false;
    pump.join();

    GameCalls calls(jvm);
    std::u16string const last = widened("the last presence the game asked for");
    PresenceArguments presence;
    presence.details = last;
    calls.updatePresence(presence);
    settle(calls);
    auto const shown = velmora_sim::lastActivity();
    EXPECT_TRUE(shown && shown->details == "the last presence the game asked for")
        << "Discord does not show the presence the game asked for last";
}

}  // namespace velmora_stress
