// Starting, pumping and stopping the one Discord client, with the status and
// log callbacks it is given.
#include "auth/sign_in.h"
#include "bridge/boundary.h"
#include "bridge/natives.h"
#include "bridge/state.h"
#include "bridge/status_texts.h"
#include "bridge/strings.h"
#include "presence/join_secrets.h"

namespace velmora_discord {
namespace {

using discordpp::Client;

constexpr size_t kShortestSavedToken = 16;
constexpr size_t kLongestSavedToken = 4096;

void showConnectionStatus(Client::Status status, Client::Error, int32_t) {
    switch (status) {
        case Client::Status::Ready:
            socialStatus(status_text::kConnected);
            break;
        case Client::Status::Reconnecting:
            socialStatus(status_text::kReconnecting);
            break;
        case Client::Status::Disconnected:
            socialStatus(status_text::kDisconnected);
            break;
        default:
            break;
    }
}

// Takes no lock: the SDK may log from any thread.
void forwardSdkLog(std::string message, discordpp::LoggingSeverity severity) {
    if (static_cast<int>(severity) > static_cast<int>(discordpp::LoggingSeverity::Info)) {
        diagnostic(message);
    }
}

// Everything from taking the client lock on; an exception leaves what it
// reached in place.
void setUpClient(uint64_t applicationId, std::string const& launchCommand, std::string savedToken) {
    Lock clientLock(g_clientMutex);
    if (g_client) {
        g_client->ClearRichPresence();
        g_client.reset();
    }
    uint64_t joinGeneration = 0;
    {
        Lock joinLock(g_joinMutex);
        joinGeneration = restartJoinQueue();
    }
    auto const client = std::make_shared<Client>();
    client->AddLogCallback(shielded(forwardSdkLog), discordpp::LoggingSeverity::Warning);
    client->SetActivityJoinCallback(shielded(
        [joinGeneration](std::string joinSecret) { queueJoinSecret(joinGeneration, std::move(joinSecret)); }));
    bool const restoring = !savedToken.empty();
    {
        Lock socialLock(g_socialMutex);
        g_appId = applicationId;
        g_inviteResult.clear();
        g_refreshPending.clear();
        g_authorizing = restoring;
        g_socialStatus = restoring ? status_text::kRestoring : status_text::kAuthorizationRequired;
    }
    client->SetStatusChangedCallback(shielded(showConnectionStatus));
    if (!launchCommand.empty()) {
        client->RegisterLaunchCommand(applicationId, launchCommand);
    }
    client->SetApplicationId(applicationId);
    g_client = client;
    if (restoring) {
        refreshSavedToken(client, applicationId, std::move(savedToken));
    }
}

}  // namespace
}  // namespace velmora_discord

using namespace velmora_discord;

JNIEXPORT jboolean JNICALL VELMORA_NATIVE(nativeInit)(JNIEnv* env, jobject, jlong applicationId,
                                                      jstring launchCommand, jstring savedRefreshToken) {
    if (applicationId <= 0) {
        return JNI_FALSE;
    }
    return javaBoolean(guardNative(false, [&] {
        std::string const command = jstrToUtf8(env, launchCommand);
        std::string savedToken = jstrToUtf8(env, savedRefreshToken);
        if (savedToken.size() < kShortestSavedToken || savedToken.size() > kLongestSavedToken) {
            savedToken.clear();
        }
        bool const published = reportingRegion("nativeInit", [&] {
            setUpClient(static_cast<uint64_t>(applicationId), command, std::move(savedToken));
        });
        return published;
    }));
}

JNIEXPORT void JNICALL VELMORA_NATIVE(nativeRunCallbacks)(JNIEnv*, jobject) {
    guardNative([] { Discord_RunCallbacks(); });
}

JNIEXPORT void JNICALL VELMORA_NATIVE(nativeShutdown)(JNIEnv*, jobject) {
    guardNative([] {
        std::shared_ptr<discordpp::Client> client;
        {
            Lock clientLock(g_clientMutex);
            client.swap(g_client);
        }
        if (client) {
            // Callbacks in this last pump still find the client alive.
            guardNative([&client] {
                client->ClearRichPresence();
                Discord_RunCallbacks();
            });
        }
        Lock joinLock(g_joinMutex);
        restartJoinQueue();
        Lock socialLock(g_socialMutex);
        g_inviteResult.clear();
        g_appId = 0;
        g_authorizing = false;
        g_socialStatus = status_text::kNotSignedIn;
    });
}
