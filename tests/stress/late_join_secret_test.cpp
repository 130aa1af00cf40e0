// A join secret that the game's pump delivers while another thread stops or
// replaces the client: the lifecycle call empties the queue, and the secret
// of a client that is gone must not come out afterwards, whichever of the
// two gets there first.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <thread>

#include "support/library_test.h"

namespace velmora_tests {
namespace {

using namespace std::chrono_literals;
using velmora_sim::Op;

enum class LifecycleCall { Shutdown, Init };

void PrintTo(LifecycleCall call, std::ostream* out) { *out << (call == LifecycleCall::Shutdown ? "Shutdown" : "Init"); }

class LateJoinSecret : public LibraryTest, public ::testing::WithParamInterface<LifecycleCall> {};

TEST_P(LateJoinSecret, DoesNotOutliveTheClientThatWasStoppedMeanwhile) {
    ASSERT_TRUE(init());
    ASSERT_TRUE(authorize());
    velmora_sim::queueJoinSecret("queued-before-the-lifecycle-call");

    // The game's pump runs the authorization callback first and stays inside
    // it, with the secret's delivery still in its hands.
    velmora_sim::blockNextCall(Op::GetToken);
    std::thread gamePump([this] { VELMORA_NATIVE(nativeRunCallbacks)(jvm.env(), nullptr); });
    ASSERT_TRUE(velmora_sim::waitUntilBlocked(Op::GetToken, 10s));
    std::thread lifecycle([this] {
        JNIEnv* lifecycleEnv = jvm.env();
        if (GetParam() == LifecycleCall::Shutdown) {
            VELMORA_NATIVE(nativeShutdown)(lifecycleEnv, nullptr);
        } else {
            EXPECT_EQ(VELMORA_NATIVE(nativeInit)(lifecycleEnv, nullptr, kApplicationId, nullptr, nullptr), JNI_TRUE);
        }
    });
    // Time for the lifecycle call to get as far as the library lets it.
    std::this_thread::sleep_for(50ms);
    velmora_sim::unblock(Op::GetToken);
    gamePump.join();
    lifecycle.join();

    EXPECT_EQ(pollJoinSecret(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(WhileTheGamePumps, LateJoinSecret,
                         ::testing::Values(LifecycleCall::Shutdown, LifecycleCall::Init),
                         [](auto const& test) { return test.param == LifecycleCall::Shutdown ? "Shutdown" : "Init"; });

}  // namespace
}  // namespace velmora_tests
