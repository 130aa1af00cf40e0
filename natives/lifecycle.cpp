// The natives that start, pump and stop the one client, and the status line
// the game reads every frame.
#include "bridge/base/secret.h"
#include "bridge/discord/known_secrets.h"
#include "bridge/discord/sdk_lock.h"
#include "bridge/jni/boundary.h"
#include "bridge/jni/java_strings.h"
#include "natives/natives.h"
#include "session/session.h"
#include "session/status_line.h"
#include "session/status_texts.h"

namespace velmora_discord {
namespace {

constexpr size_t kShortestSavedToken = 16;
constexpr size_t kLongestSavedToken = 4096;

// Everything from entering the SDK on; an exception leaves what it reached
// in place: the client before, if its presence could not be cleared, or none.
void startSession(uint64_t applicationId, std::string const& launchCommand, Secret savedToken)
    VELMORA_EXCLUDES(g_sdkMutex) {
    SdkLock const sdk;
    if (Session* const before = currentSession()) {
        before->client().ClearRichPresence();
        replaceSession(nullptr);
    }
    forgetKnownSecrets();
    showStatus(status_text::kNotSignedIn);
    replaceSession(Session::start(applicationId, launchCommand, std::move(savedToken)));
}

}  // namespace
}  // namespace velmora_discord

using namespace velmora_discord;

JNIEXPORT jboolean JNICALL VELMORA_NATIVE(nativeInit)(JNIEnv* env, jobject, jlong applicationId, jstring launchCommand,
                                                      jstring savedRefreshToken) {
    if (applicationId <= 0) {
        return JNI_FALSE;
    }
    return javaBoolean(guardNative(false, [&] {
        std::string const command = jstrToUtf8(env, launchCommand);
        std::string savedText = jstrToUtf8(env, savedRefreshToken);
        Secret savedToken = Secret::taking(savedText);
        if (savedToken.text().size() < kShortestSavedToken || savedToken.text().size() > kLongestSavedToken) {
            savedToken = Secret();
        }
        return reportingRegion(
            "nativeInit", [&] { startSession(static_cast<uint64_t>(applicationId), command, std::move(savedToken)); });
    }));
}

JNIEXPORT void JNICALL VELMORA_NATIVE(nativeRunCallbacks)(JNIEnv*, jobject) {
    guardNative([] {
        SdkLock const sdk;
        if (Session* const session = currentSession()) {
            session->runDueWork();
        }
        Discord_RunCallbacks();
    });
}

JNIEXPORT void JNICALL VELMORA_NATIVE(nativeShutdown)(JNIEnv*, jobject) {
    guardNative([] {
        // Told at once, also while another thread is inside the SDK; a start
        // that gets in first sets its own text, which this stop then replaces.
        showStatus(status_text::kNotSignedIn);
        SdkLock const sdk;
        std::shared_ptr<Session> session = takeSession();
        std::shared_ptr<discordpp::Client> client = session ? session->takeClient() : nullptr;
        session.reset();
        showStatus(status_text::kNotSignedIn);
        if (client) {
            // The stopped client's own results in this last pump find no
            // session: they change nothing but the refresh token they may carry.
            try {
                client->ClearRichPresence();
                Discord_RunCallbacks();
            } catch (...) {
            }
            client.reset();
        }
        forgetKnownSecrets();
    });
}

// The texts are ASCII constants, so NewStringUTF takes them as they are.
JNIEXPORT jstring JNICALL VELMORA_NATIVE(nativeSocialStatus)(JNIEnv* env, jobject) {
    return env->NewStringUTF(currentStatus());
}
