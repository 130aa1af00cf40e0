#include "scenarios.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <new>
#include <string_view>
#include <thread>

#include "session/status_texts.h"

namespace velmora_faults {
namespace {

using namespace std::chrono_literals;
using velmora_tests::kApplicationId;

constexpr char const* kFriendId = "310000000000000001";

struct ScenarioTraits {
    Scenario scenario;
    char const* name;
    char const* reportLabel;
    bool answersWithBoolean;
};

constexpr ScenarioTraits kScenarios[] = {
    {Scenario::Init, "Init", "nativeInit", true},
    {Scenario::Shutdown, "Shutdown", nullptr, false},
    {Scenario::RunCallbacks, "RunCallbacks", nullptr, false},
    {Scenario::SocialStatus, "SocialStatus", nullptr, false},
    {Scenario::Authorize, "Authorize", nullptr, true},
    {Scenario::TakeRefreshToken, "TakeRefreshToken", nullptr, false},
    {Scenario::UpdatePresence, "UpdatePresence", "nativeUpdatePresence", false},
    {Scenario::ClearPresence, "ClearPresence", nullptr, false},
    {Scenario::SendInvite, "SendInvite", nullptr, true},
    {Scenario::PollInviteResult, "PollInviteResult", nullptr, false},
    {Scenario::PollJoinSecret, "PollJoinSecret", nullptr, false},
    {Scenario::GetFriends, "GetFriends", "GetRelationships", false},
    {Scenario::StatusChangedCallback, "StatusChangedCallback", nullptr, false},
    {Scenario::LogCallback, "LogCallback", nullptr, false},
    {Scenario::JoinCallback, "JoinCallback", nullptr, false},
    {Scenario::AuthorizationCallback, "AuthorizationCallback", nullptr, false},
    {Scenario::TokenExchangeCallback, "TokenExchangeCallback", nullptr, false},
    {Scenario::RefreshCallback, "RefreshCallback", nullptr, false},
    {Scenario::TokenUpdateCallback, "TokenUpdateCallback", nullptr, false},
    {Scenario::PresenceResultCallback, "PresenceResultCallback", nullptr, false},
    {Scenario::InviteResultCallback, "InviteResultCallback", nullptr, false},
};

ScenarioTraits const& traitsOf(Scenario scenario) {
    for (ScenarioTraits const& traits : kScenarios) {
        if (traits.scenario == scenario) {
            return traits;
        }
    }
    std::abort();
}

std::string answer(jboolean value) { return value == JNI_TRUE ? "true" : "false"; }

std::string answer(std::optional<std::string> const& text) { return text.value_or("null"); }

std::string answer(std::optional<std::vector<std::string>> const& records) {
    if (!records) {
        return "null";
    }
    std::string joined = "[";
    for (std::string const& record : *records) {
        joined += record + "|";
    }
    return joined + "]";
}

}  // namespace

std::vector<Scenario> allScenarios() {
    std::vector<Scenario> scenarios;
    for (ScenarioTraits const& traits : kScenarios) {
        scenarios.push_back(traits.scenario);
    }
    return scenarios;
}

char const* nameOf(Scenario scenario) { return traitsOf(scenario).name; }

char const* reportLabel(Scenario scenario) { return traitsOf(scenario).reportLabel; }

bool answersWithBoolean(Scenario scenario) { return traitsOf(scenario).answersWithBoolean; }

void ScenarioTest::startOver() {
    velmora_sim::reset();
    shutdown();
    takeRefreshToken();
}

void ScenarioTest::updateFullPresence() {
    jstring const texts[] = {javaString("Exploring the rift"),
                             javaString("In a party"),
                             javaString("map"),
                             javaString("The map"),
                             javaString("class"),
                             javaString("Ranger"),
                             javaString("party-1"),
                             javaString("join-1")};
    callNative([&] {
        VELMORA_NATIVE(nativeUpdatePresence)
        (nativeEnv, nullptr, texts[0], texts[1], 1700000000, texts[2], texts[3], texts[4], texts[5], texts[6], 2, 4,
         JNI_TRUE, texts[7]);
    });
    for (jstring const text : texts) {
        env->DeleteLocalRef(text);
    }
}

void ScenarioTest::prepare(Scenario scenario) {
    using velmora_sim::Op;
    switch (scenario) {
        case Scenario::Init:
            ASSERT_TRUE(init("velmora://old"));
            updateFullPresence();
            velmora_sim::queueJoinSecret("old-secret");
            pump();
            savedToken_ = velmora_sim::mintRefreshToken();
            break;
        case Scenario::Shutdown:
            signInInteractively();
            updateFullPresence();
            velmora_sim::queueJoinSecret("last-secret");
            velmora_sim::queueStatus(discordpp::Client::Status::Reconnecting);
            break;
        case Scenario::RunCallbacks:
        case Scenario::StatusChangedCallback:
            ASSERT_TRUE(init());
            velmora_sim::queueStatus(discordpp::Client::Status::Reconnecting);
            velmora_sim::queueJoinSecret("join-me");
            break;
        case Scenario::SocialStatus:
        case Scenario::Authorize:
        case Scenario::UpdatePresence:
        case Scenario::LogCallback:
            ASSERT_TRUE(init());
            break;
        case Scenario::TakeRefreshToken:
            ASSERT_TRUE(init({}, velmora_sim::mintRefreshToken()));
            pump(2);  // the refresh, then the update that parks the new token
            break;
        case Scenario::ClearPresence:
            ASSERT_TRUE(init());
            updateFullPresence();
            nextPresenceSlot();  // the update answers and its slot passes, so the clear goes at once
            break;
        case Scenario::SendInvite:
            signInInteractively();
            showJoinableActivity();
            break;
        case Scenario::GetFriends:
            signInInteractively();
            break;
        case Scenario::PollInviteResult:
            signInInteractively();
            showJoinableActivity();
            ASSERT_TRUE(sendInvite(kFriendId));
            pump();
            break;
        case Scenario::PollJoinSecret:
            ASSERT_TRUE(init());
            velmora_sim::queueJoinSecret("join-me");
            pump();
            break;
        case Scenario::JoinCallback:
            ASSERT_TRUE(init());
            velmora_sim::queueJoinSecret("join-me");
            break;
        case Scenario::AuthorizationCallback:
            ASSERT_TRUE(init());
            ASSERT_TRUE(authorize());
            break;
        case Scenario::TokenExchangeCallback:
            ASSERT_TRUE(init());
            ASSERT_TRUE(authorize());
            pump();
            break;
        case Scenario::RefreshCallback:
            ASSERT_TRUE(init({}, velmora_sim::mintRefreshToken()));
            break;
        case Scenario::TokenUpdateCallback:
            ASSERT_TRUE(init({}, velmora_sim::mintRefreshToken()));
            pump();
            break;
        case Scenario::PresenceResultCallback:
            ASSERT_TRUE(init());
            velmora_sim::scriptOutcome(Op::UpdateRichPresence, {.failWith = discordpp::ErrorType::ClientNotReady});
            updateFullPresence();
            break;
        case Scenario::InviteResultCallback:
            signInInteractively();
            showJoinableActivity();
            ASSERT_TRUE(sendInvite(kFriendId));
            break;
    }
    velmora_sim::queueJoinSecret("behind-the-callback");
}

std::string ScenarioTest::act(Scenario scenario) {
    switch (scenario) {
        case Scenario::Init: {
            jstring const command = javaString("velmora://new");
            jstring const token = javaString(savedToken_);
            jboolean started = JNI_FALSE;
            callNative(
                [&] { started = VELMORA_NATIVE(nativeInit)(nativeEnv, nullptr, kApplicationId, command, token); });
            env->DeleteLocalRef(command);
            env->DeleteLocalRef(token);
            return answer(started);
        }
        case Scenario::Shutdown:
            callNative([&] { VELMORA_NATIVE(nativeShutdown)(nativeEnv, nullptr); });
            return {};
        case Scenario::RunCallbacks:
            callNative([&] { VELMORA_NATIVE(nativeRunCallbacks)(nativeEnv, nullptr); });
            return {};
        case Scenario::SocialStatus: {
            jstring text = nullptr;
            callNative([&] { text = VELMORA_NATIVE(nativeSocialStatus)(nativeEnv, nullptr); });
            return answer(utf8Of(text));
        }
        case Scenario::Authorize: {
            jboolean started = JNI_FALSE;
            callNative([&] { started = VELMORA_NATIVE(nativeAuthorize)(nativeEnv, nullptr); });
            return answer(started);
        }
        case Scenario::TakeRefreshToken: {
            jstring token = nullptr;
            callNative([&] { token = VELMORA_NATIVE(nativeTakeRefreshToken)(nativeEnv, nullptr); });
            // Told apart by presence only: a token is never shown.
            return utf8Of(token) ? "a refresh token" : "null";
        }
        case Scenario::UpdatePresence:
            updateFullPresence();
            return {};
        case Scenario::ClearPresence:
            callNative([&] { VELMORA_NATIVE(nativeClearPresence)(nativeEnv, nullptr); });
            return {};
        case Scenario::SendInvite: {
            jstring const userId = javaString(kFriendId);
            jboolean sent = JNI_FALSE;
            callNative([&] { sent = VELMORA_NATIVE(nativeSendActivityInvite)(nativeEnv, nullptr, userId); });
            env->DeleteLocalRef(userId);
            return answer(sent);
        }
        case Scenario::PollInviteResult: {
            jstring outcome = nullptr;
            callNative([&] { outcome = VELMORA_NATIVE(nativePollInviteResult)(nativeEnv, nullptr); });
            return answer(utf8Of(outcome));
        }
        case Scenario::PollJoinSecret: {
            jstring secret = nullptr;
            callNative([&] { secret = VELMORA_NATIVE(nativePollJoinSecret)(nativeEnv, nullptr); });
            return answer(utf8Of(secret));
        }
        case Scenario::GetFriends: {
            jobjectArray array = nullptr;
            callNative([&] { array = VELMORA_NATIVE(nativeGetFriends)(nativeEnv, nullptr); });
            if (array == nullptr) {
                return answer(std::optional<std::vector<std::string>>());
            }
            std::vector<std::string> records;
            for (auto const& element : jvm.readStringArray(array)) {
                records.push_back(element ? std::string(element->begin(), element->end()) : "<null>");
            }
            env->DeleteLocalRef(array);
            return answer(records);
        }
        case Scenario::LogCallback:
            callNative([] {
                try {
                    velmora_sim::emitLog("careful", discordpp::LoggingSeverity::Warning);
                } catch (std::bad_alloc const&) {
                    // The SDK's own logging ran out of memory; the library's
                    // callback is noexcept, so nothing of it could escape.
                }
            });
            return {};
        case Scenario::StatusChangedCallback:
        case Scenario::JoinCallback:
        case Scenario::AuthorizationCallback:
        case Scenario::TokenExchangeCallback:
        case Scenario::RefreshCallback:
        case Scenario::TokenUpdateCallback:
        case Scenario::PresenceResultCallback:
        case Scenario::InviteResultCallback:
            callNative([this] { deliverCallbacks(); });
            return {};
    }
    return {};
}

void ScenarioTest::deliverCallbacks() {
    try {
        Discord_RunCallbacks();
    } catch (...) {
        ADD_FAILURE() << "an exception left a callback of the library";
    }
}

void ScenarioTest::expectLocksFree() {
    std::promise<void> probed;
    std::future<void> finished = probed.get_future();
    std::thread probe([this, &probed] {
        JNIEnv* probeEnv = jvm.env();
        probeEnv->DeleteLocalRef(VELMORA_NATIVE(nativeSocialStatus)(probeEnv, nullptr));    // g_socialMutex
        probeEnv->DeleteLocalRef(VELMORA_NATIVE(nativePollJoinSecret)(probeEnv, nullptr));  // the join queue's lock
        VELMORA_NATIVE(nativeClearPresence)(probeEnv, nullptr);                             // g_clientMutex
        probed.set_value();
    });
    if (finished.wait_for(10s) != std::future_status::ready) {
        ADD_FAILURE() << "a lock of the library is still held";
        // The probe cannot be joined while it waits for that lock.
        std::fprintf(stdout, "a lock of the library is still held; aborting\n");
        std::fflush(stdout);
        std::abort();
    }
    probe.join();
}

void ScenarioTest::expectKnownStatusLine() {
    namespace text = velmora_discord::status_text;
    std::string const line = status();
    EXPECT_TRUE(std::ranges::find(text::kEvery, line) != std::end(text::kEvery)) << "status line: " << line;
}

void ScenarioTest::expectTheLibraryStillWorks() {
    signInInteractively();
    auto const records = friends();
    ASSERT_TRUE(records.has_value());
    EXPECT_EQ(records->size(), 3U);
    showJoinableActivity();
    EXPECT_TRUE(sendInvite(kFriendId));
    pump();
    EXPECT_EQ(pollInviteResult(), "Discord sent the activity invite");
}

}  // namespace velmora_faults
