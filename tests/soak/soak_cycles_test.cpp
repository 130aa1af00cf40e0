// Many start-and-stop cycles of the client with a session's worth of traffic
// in each: every cycle leaves nothing behind (no client, no JNI reference),
// and the leak check of the asan preset finds nothing at exit.
// VELMORA_SOAK_CYCLES sets how many.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/library_test.h"

namespace velmora_tests {
namespace {

constexpr char kFriendId[] = "310000000000000001";
// The simulator journals every call; starting it afresh now and then keeps
// its memory bounded, and the saved token of the cycle after it then fails.
constexpr int kCyclesPerSimulatorSession = 100;

// A cycle updates presence far more often than Discord's rate limit allows.
void startSimulatorSession() {
    velmora_sim::reset();
    velmora_sim::setPresenceRateLimit(0, std::chrono::milliseconds(0));
}

int soakCycles() {
    char const* cycles = std::getenv("VELMORA_SOAK_CYCLES");
    int const chosen = cycles != nullptr ? std::atoi(cycles) : 0;
    return chosen > 0 ? chosen : 2000;
}

class SoakCycles : public LibraryTest {
protected:
    // One game session: start (restoring the saved sign-in when there is
    // one, else signing in), show presence, list friends, invite one, take
    // a join secret and the new refresh token, and stop.
    void playSession(int cycle) {
        ASSERT_TRUE(init("velmora://soak", savedToken_));
        pump(5);
        if (status() != "Connected to Discord") {
            ASSERT_TRUE(authorize());
            pump(6);
        }
        EXPECT_EQ(status(), "Connected to Discord");
        savedToken_ = takeRefreshToken();
        EXPECT_TRUE(savedToken_.has_value());

        jstring const details = javaString("Soaking, cycle " + std::to_string(cycle));
        jstring const partyId = javaString("fleet-" + std::to_string(cycle));
        jstring const joinSecret = javaString("join-fleet-" + std::to_string(cycle));
        VELMORA_NATIVE(nativeUpdatePresence)
        (env, nullptr, details, nullptr, 1700000000, nullptr, nullptr, nullptr, nullptr, partyId, 1, 4, JNI_FALSE,
         joinSecret);
        for (jstring const text : {details, partyId, joinSecret}) {
            env->DeleteLocalRef(text);
        }
        EXPECT_EQ(friends()->size(), 3U);
        // The invite goes once the update that makes the activity joinable has answered.
        EXPECT_TRUE(sendInvite(kFriendId));
        velmora_sim::queueJoinSecret("join-" + std::to_string(cycle));
        pump(2);
        EXPECT_EQ(pollInviteResult(), "Discord sent the activity invite");
        EXPECT_EQ(pollJoinSecret(), "join-" + std::to_string(cycle));
        VELMORA_NATIVE(nativeClearPresence)(env, nullptr);
        shutdown();
        EXPECT_EQ(velmora_sim::liveClients(), 0);
        EXPECT_EQ(jvm.liveLocalRefs(), 0);
    }

    std::optional<std::string> savedToken_;
};

TEST_F(SoakCycles, ManyStartsAndStopsWithTrafficLeaveNothingBehind) {
    int const cycles = soakCycles();
    startSimulatorSession();
    for (int cycle = 1; cycle <= cycles && !HasFailure(); ++cycle) {
        playSession(cycle);
        if (cycle % kCyclesPerSimulatorSession == 0) {
            // The simulator forgets everything, the last saved token included.
            EXPECT_FALSE(containsIssuedSecret(diagnostics->text()));
            startSimulatorSession();
            savedToken_.reset();
        }
    }
    std::printf("soak: %d start-and-stop cycles\n", cycles);
}

}  // namespace
}  // namespace velmora_tests
