// The game exits (std::exit on its main thread) while two of its threads are
// inside the library: one in a presence update, holding the client and the
// SDK, and one in the callback pump, waiting for the SDK, with a sign-in
// step, a status change and a join secret waiting for delivery. The update
// returns, and so lets the pump in, only once exit has destroyed every static
// object of ordinary priority, the library's among them; what the pump then
// delivers must find the library's state still there. Exit code 0 when it
// did; a sanitizer's report (heap-use-after-free) ends the process otherwise.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "fake_jni.h"
#include "natives/natives.h"
#include "velmora_sim.h"

namespace {

using namespace std::chrono_literals;
using velmora_sim::Op;

constexpr jlong kApplicationId = 1234567890123;

std::atomic<bool> exiting{false};
std::atomic<bool> pumpEntered{false};
std::atomic<bool> pumpReturned{false};

// Runs after the destructors of every static object of ordinary priority,
// because it is constructed before all of them.
struct ReleaseThePumpLate {
    ReleaseThePumpLate() = default;
    ReleaseThePumpLate(ReleaseThePumpLate const&) = delete;
    ReleaseThePumpLate& operator=(ReleaseThePumpLate const&) = delete;
    ~ReleaseThePumpLate() {
        if (!exiting) {
            return;
        }
        velmora_sim::unblock(Op::UpdateRichPresence);
        while (!pumpReturned) {
            std::this_thread::sleep_for(1ms);
        }
        // The simulator marks the client Ready just before it calls the status callback.
        if (velmora_sim::status() != discordpp::Client::Status::Ready) {
            std::fputs("exit test: the late pump delivered nothing, so it proved nothing\n", stderr);
            std::_Exit(1);
        }
    }
};
__attribute__((init_priority(101))) ReleaseThePumpLate releaseThePumpLate;

void parkForever() {
    for (;;) {
        std::this_thread::sleep_for(24h);
    }
}

bool require(bool reached, char const* what) {
    if (!reached) {
        std::fprintf(stderr, "exit test: %s\n", what);
    }
    return reached;
}

}  // namespace

int main() {
    // Never destroyed: the threads inside the library keep their envs.
    auto* const jvm = new velmora_fake_jni::FakeJvm;
    JNIEnv* const env = jvm->env();

    if (!require(VELMORA_NATIVE(nativeInit)(env, nullptr, kApplicationId, nullptr, nullptr) == JNI_TRUE,
                 "nativeInit failed") ||
        !require(VELMORA_NATIVE(nativeAuthorize)(env, nullptr) == JNI_TRUE, "nativeAuthorize failed")) {
        return 1;
    }
    VELMORA_NATIVE(nativeRunCallbacks)(env, nullptr);  // the authorization; the code exchange goes out

    velmora_sim::blockNextCall(Op::UpdateRichPresence);
    std::thread presence([jvm] {
        VELMORA_NATIVE(nativeUpdatePresence)
        (jvm->env(), nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, JNI_FALSE,
         nullptr);
        parkForever();
    });
    if (!require(velmora_sim::waitUntilBlocked(Op::UpdateRichPresence, 30s), "the presence update never arrived")) {
        return 1;
    }

    velmora_sim::queueStatus(discordpp::Client::Status::Ready);
    velmora_sim::queueJoinSecret("join-secret-delivered-during-exit");
    std::thread pump([jvm] {
        JNIEnv* const pumpEnv = jvm->env();
        pumpEntered = true;
        VELMORA_NATIVE(nativeRunCallbacks)(pumpEnv, nullptr);
        pumpReturned = true;
        parkForever();
    });
    while (!pumpEntered) {
        std::this_thread::sleep_for(1ms);
    }
    // Time to reach the SDK's lock, which the update holds: the pump cannot
    // run before the update returns, whenever it gets there.
    std::this_thread::sleep_for(50ms);

    exiting = true;
    std::exit(0);
}
