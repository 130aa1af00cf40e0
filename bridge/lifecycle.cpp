// Starting, pumping and stopping the one Discord client, with the status and
// log callbacks it is given.
#include "auth/session.h"
#include "auth/sign_in.h"
#include "bridge/base/secret.h"
#include "bridge/client/pump.h"
#include "bridge/client/state.h"
#include "bridge/client/status.h"
#include "bridge/client/status_texts.h"
#include "bridge/jni/boundary.h"
#include "bridge/jni/java_strings.h"
#include "bridge/jni/natives.h"
#include "bridge/discord/known_secrets.h"
#include "bridge/discord/log_redaction.h"
#include "bridge/discord/sdk_lock.h"
#include "bridge/discord/shielded.h"
#include "presence/join_secrets.h"
#include "presence/presence_queue.h"

namespace velmora_discord {
namespace {

using discordpp::Client;

constexpr size_t kShortestSavedToken = 16;
constexpr size_t kLongestSavedToken = 4096;

// Only the current client's changes reach the status line; each time it
// becomes Ready it shows the game's presence again.
void onStatusChanged(std::weak_ptr<Client> const& weakClient, uint64_t epoch, Client::Status status,
                     Client::Error error) VELMORA_REQUIRES(g_sdkMutex) VELMORA_EXCLUDES(g_socialMutex) {
    CallbackClient const client{weakClient};
    if (client && followConnection(weakClient, *client, epoch, status, error) && status == Client::Status::Ready) {
        showPresenceAgain(weakClient, *client, epoch);
    }
}

// Takes no lock: the SDK may log from any thread, from inside a call of
// another thread's too. Its line is its own copy, blanked where it may
// carry a secret, by its shape and by the secrets the library handled.
void forwardSdkLog(std::string message, discordpp::LoggingSeverity severity) {
    if (static_cast<int>(severity) > static_cast<int>(discordpp::LoggingSeverity::Info)) {
        blankSecrets(message);
        blankKnownSecrets(message);
        diagnostic(message);
    }
}

// What a start or a stop leaves behind for the client that follows. A
// refresh token still waiting stays: Discord may already have spent the
// token it replaces.
void resetSocialState(uint64_t applicationId, bool restoring, char const* statusText) VELMORA_REQUIRES(g_socialMutex) {
    g_appId = applicationId;
    resetSignIn(restoring);
    resetSession();
    resetPresence();
    showStatus(statusText);
}

// Everything from taking the client lock on; an exception leaves what it
// reached in place.
void setUpClient(uint64_t applicationId, std::string const& launchCommand, Secret savedToken)
    VELMORA_EXCLUDES(g_clientMutex, g_sdkMutex, g_socialMutex) {
    Lock clientLock(g_clientMutex);
    SdkLock const sdk;
    if (*g_client) {
        (*g_client)->ClearRichPresence();
        g_client->reset();
    }
    forgetKnownSecrets();
    uint64_t epoch = 0;
    {
        Lock socialLock(g_socialMutex);
        epoch = beginClientEpoch();
    }
    auto const client = std::make_shared<Client>();
    std::weak_ptr<Client> const weakClient(client);
    client->AddLogCallback(shielded(forwardSdkLog), discordpp::LoggingSeverity::Warning);
    client->SetActivityJoinCallback(
        shielded([epoch](std::string joinSecret) { queueJoinSecret(epoch, std::move(joinSecret)); }));
    bool const restoring = !savedToken.empty();
    {
        Lock socialLock(g_socialMutex);
        resetSocialState(applicationId, restoring,
                         restoring ? status_text::kRestoring : status_text::kAuthorizationRequired);
    }
    client->SetStatusChangedCallback(shielded([weakClient, epoch](Client::Status status, Client::Error error, int32_t) {
        runByThePump();
        onStatusChanged(weakClient, epoch, status, error);
    }));
    client->SetTokenExpirationCallback(shielded([weakClient, epoch] {
        runByThePump();
        if (CallbackClient const expiring{weakClient}) {
            renewExpiringToken(weakClient, *expiring, epoch);
        }
    }));
    if (!launchCommand.empty()) {
        client->RegisterLaunchCommand(applicationId, launchCommand);
    }
    client->SetApplicationId(applicationId);
    *g_client = client;
    if (restoring) {
        refreshSavedToken(weakClient, *client, epoch, applicationId, std::move(savedToken));
    }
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
            "nativeInit", [&] { setUpClient(static_cast<uint64_t>(applicationId), command, std::move(savedToken)); });
    }));
}

JNIEXPORT void JNICALL VELMORA_NATIVE(nativeRunCallbacks)(JNIEnv*, jobject) {
    guardNative([] {
        SdkLock const sdk;
        runCallbackPump();
    });
}

JNIEXPORT void JNICALL VELMORA_NATIVE(nativeShutdown)(JNIEnv*, jobject) {
    guardNative([] {
        std::shared_ptr<Client> client;
        {
            // One holding of the state's locks, so a start on another thread
            // comes wholly before or wholly after this stop.
            Lock clientLock(g_clientMutex);
            Lock socialLock(g_socialMutex);
            client.swap(*g_client);
            beginClientEpoch();
            resetSocialState(0, false, status_text::kNotSignedIn);
        }
        if (client) {
            SdkLock const sdk;
            // The stopped client's own results in this last pump change
            // nothing but the refresh token they may carry.
            try {
                client->ClearRichPresence();
                runCallbackPump();
            } catch (...) {
            }
            client.reset();
            forgetKnownSecrets();
        }
    });
}
