// A join secret that the game's pump delivers while another thread stops or
// replaces the client: the lifecycle call empties the queue, but the pump had
// taken the secret's delivery before it and hands it over after it, so the
// secret of a client that is gone would come out afterwards.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/library_test.h"

namespace velmora_tests {
namespace {

using namespace std::chrono_literals;
using velmora_sim::Op;

enum class LifecycleCall { Shutdown, Init };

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
    // Another game thread keeps the old client alive a little longer.
    velmora_sim::blockNextCall(Op::UpdateRichPresence);
    std::thread presence([this] {
        JNIEnv* presenceEnv = jvm.env();
        VELMORA_NATIVE(nativeUpdatePresence)
        (presenceEnv, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, JNI_FALSE,
         nullptr);
    });
    ASSERT_TRUE(velmora_sim::waitUntilBlocked(Op::UpdateRichPresence, 10s));

    if (GetParam() == LifecycleCall::Shutdown) {
        shutdown();
    } else {
        ASSERT_TRUE(init());
    }
    velmora_sim::unblock(Op::GetToken);
    gamePump.join();
    velmora_sim::unblock(Op::UpdateRichPresence);
    presence.join();

    EXPECT_EQ(pollJoinSecret(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(WhileTheGamePumps, LateJoinSecret,
                         ::testing::Values(LifecycleCall::Shutdown, LifecycleCall::Init),
                         [](auto const& test) { return test.param == LifecycleCall::Shutdown ? "Shutdown" : "Init"; });

}  // namespace
}  // namespace velmora_tests
