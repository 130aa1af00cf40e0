// A fixture for tests that drive the library's natives against the simulated
// Discord through a fake JNIEnv. Every test starts and ends with no client, a
// healthy simulator and empty mailboxes.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fake_jni.h"
#include "natives/natives.h"
#include "sim_printers.h"
#include "stderr_capture.h"
#include "velmora_sim.h"

namespace velmora_tests {

inline constexpr jlong kApplicationId = 1234567890123;
// The longest backoff of a reconnect, and a moment: a client whose network
// is back is connected within it.
inline constexpr int kConnectedWithinSeconds = 65;
// Discord's pace for presence.
inline constexpr std::chrono::milliseconds kPresencePace{4000};

class LibraryTest : public ::testing::Test {
protected:
    LibraryTest();
    ~LibraryTest() override;

    // A Java string holding these UTF-8 bytes' characters.
    jstring javaString(std::string_view utf8);
    // The characters of a Java string as UTF-8; std::nullopt for null.
    std::optional<std::string> utf8Of(jstring text);

    bool init(std::string_view launchCommand = {}, std::optional<std::string> savedToken = std::nullopt,
              jlong applicationId = kApplicationId);
    void pump(int times = 1);
    // Moves the library's clock and the simulated Discord's on together, as
    // time passing would: what waits for its time is due at the next pump.
    void advance(std::chrono::milliseconds by);
    // Lets the pace Discord takes presence at pass, and pumps: a presence
    // request waiting for its slot goes.
    void nextPresenceSlot();
    void shutdown();
    std::string status();
    bool authorize();
    std::optional<std::string> takeRefreshToken();
    std::optional<std::string> pollInviteResult();
    std::optional<std::string> pollJoinSecret();
    bool sendInvite(std::optional<std::string_view> userId);
    std::optional<std::vector<std::string>> friends();

    // Starts a client and walks it, pumping, through a healthy interactive
    // sign-in to Ready.
    void signInInteractively();
    // Asks for an activity friends can join, as Discord needs for an invite,
    // of these details if given.
    void askJoinableActivity(std::optional<std::string_view> details = std::nullopt);
    // The same, pumped until Discord has answered it.
    void showJoinableActivity();
    // Asks for an activity of these details alone.
    void updateDetails(std::string_view details);

    velmora_fake_jni::FakeJvm jvm;
    JNIEnv* env = jvm.env();
    // Every line the library writes during the test; checked for secrets at
    // the end and then passed on to the real standard error stream.
    std::optional<StderrCapture> diagnostics{std::in_place};
};

// Whether text contains any secret the simulator issued.
bool containsIssuedSecret(std::string const& text);
// How many times the library called op of the simulated SDK.
size_t calls(velmora_sim::Op op);
// The details of the activity Discord shows last; empty for none.
std::string shownDetails();

}  // namespace velmora_tests
