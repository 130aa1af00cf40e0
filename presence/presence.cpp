// The player's rich presence: built afresh from the game's arguments, and
// kept so it can be shown again whenever the client becomes Ready.
#include "presence/presence.h"

#include <charconv>
#include <optional>

#include "bridge/boundary.h"
#include "bridge/natives.h"
#include "bridge/state.h"
#include "bridge/strings.h"
#include "presence/activity.h"

namespace velmora_discord {
namespace {

// A client stopped or replaced since has its requests ended as failed; that
// is no refusal of the game's activity.
void reportPresenceResult(uint64_t epoch, discordpp::ClientResult const& result) {
    if (result.Successful() || !isCurrentEpoch(epoch)) {
        return;
    }
    char digits[16];
    auto const written = std::to_chars(digits, digits + sizeof digits, static_cast<int>(result.Type()));
    diagnostic("UpdateRichPresence failed (status=", std::string_view(digits, static_cast<size_t>(written.ptr - digits)),
               ")");
}

void submitPresence(discordpp::Client& client, uint64_t epoch, discordpp::Activity activity) {
    client.UpdateRichPresence(std::move(activity), shielded([epoch](discordpp::ClientResult result) {
                                  reportPresenceResult(epoch, result);
                              }));
}

// Only the current client's presence is kept; an older client's is gone with it.
void rememberPresence(uint64_t epoch, std::optional<discordpp::Activity> activity) VELMORA_EXCLUDES(g_socialMutex) {
    Lock socialLock(g_socialMutex);
    if (isCurrentEpoch(epoch)) {
        *g_requestedPresence = std::move(activity);
    }
}

}  // namespace

void submitRequestedPresence(discordpp::Client& client, uint64_t epoch) {
    std::optional<discordpp::Activity> activity;
    {
        Lock socialLock(g_socialMutex);
        if (!isCurrentEpoch(epoch) || !g_requestedPresence->has_value()) {
            return;
        }
        activity = *g_requestedPresence;
    }
    submitPresence(client, epoch, std::move(*activity));
}

}  // namespace velmora_discord

using namespace velmora_discord;

JNIEXPORT void JNICALL VELMORA_NATIVE(nativeUpdatePresence)(JNIEnv* env, jobject, jstring details, jstring state,
                                                            jlong startTimestamp, jstring largeImage,
                                                            jstring largeText, jstring smallImage,
                                                            jstring smallText, jstring partyId, jint partySize,
                                                            jint partyMax, jboolean partyPublic, jstring joinSecret) {
    guardNative([&] {
        ClientCopy const copy = copyClient();
        if (!copy.client) {
            return;
        }
        // Braced initialisation converts the texts in argument order.
        PresenceArguments const presence{jstrToUtf8(env, details),    jstrToUtf8(env, state),
                                         jstrToUtf8(env, largeImage), jstrToUtf8(env, largeText),
                                         jstrToUtf8(env, smallImage), jstrToUtf8(env, smallText),
                                         jstrToUtf8(env, partyId),    jstrToUtf8(env, joinSecret),
                                         startTimestamp,              partySize,
                                         partyMax,                    partyPublic == JNI_TRUE};
        reportingRegion("nativeUpdatePresence", [&] {
            discordpp::Activity activity = buildActivity(presence);
            rememberPresence(copy.epoch, activity);
            submitPresence(*copy.client, copy.epoch, std::move(activity));
        });
    });
}

JNIEXPORT void JNICALL VELMORA_NATIVE(nativeClearPresence)(JNIEnv*, jobject) {
    guardNative([] {
        ClientCopy const copy = copyClient();
        if (!copy.client) {
            return;
        }
        rememberPresence(copy.epoch, std::nullopt);
        copy.client->ClearRichPresence();
    });
}
