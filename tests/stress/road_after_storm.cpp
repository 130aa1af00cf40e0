#include "road_after_storm.h"

#include <gtest/gtest.h>

#include <string>

#include "bridge/status_texts.h"
#include "velmora_sim.h"

namespace velmora_stress {
namespace {

namespace text = velmora_discord::status_text;
using Status = discordpp::Client::Status;

// Far more than a sign-in and the connection take, one step per pump.
constexpr int kMostPumps = 100;

std::string statusLine(GameCalls& calls) { return narrowed(calls.socialStatus().value_or(u"")).value_or(""); }

// Nothing is in flight once Discord is settled, and each of the three texts
// a status change writes stands until another of the three statuses comes.
void expectTheLineFitsTheClient(std::string const& line, Status status) {
    for (char const* inFlight :
         {text::kNotSignedIn, text::kRestoring, text::kOpeningAuthorization, text::kExchangingCode, text::kConnecting}) {
        EXPECT_NE(line, inFlight) << "a live client, settled, and the status line says this";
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
                << "the status line reads \"" << line << "\" for a client whose status is "
                << static_cast<int>(status);
        }
    }
}

void pollEveryJoinSecret(GameCalls& calls) {
    for (int polls = 0; polls < 100000 && calls.pollJoinSecret(); ++polls) {
    }
}

}  // namespace

void settle(GameCalls& calls) {
    for (int pumps = 0; pumps < kMostPumps && velmora_sim::queuedCallbacks() > 0; ++pumps) {
        calls.runCallbacks();
    }
    EXPECT_EQ(velmora_sim::queuedCallbacks(), 0) << "Discord never settled";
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
    ASSERT_TRUE(calls.authorize()) << "the current client's sign-in is stuck";
    auto const requests = velmora_sim::journalOf(velmora_sim::Op::Authorize);
    ASSERT_EQ(requests.size(), requestsBefore + 1);
    EXPECT_EQ(requests.back().args.at("clientId"), std::to_string(applicationId));
    for (int pumps = 0; pumps < kMostPumps && statusLine(calls) != text::kConnected; ++pumps) {
        calls.runCallbacks();
    }
    EXPECT_EQ(statusLine(calls), text::kConnected);

    pollEveryJoinSecret(calls);
    velmora_sim::queueJoinSecret("join-secret-after-the-storm");
    calls.runCallbacks();
    EXPECT_EQ(calls.pollJoinSecret(), widened("join-secret-after-the-storm"));
}

}  // namespace velmora_stress
