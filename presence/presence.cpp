// The player's rich presence, built afresh from the game's arguments.
#include <charconv>

#include "bridge/boundary.h"
#include "bridge/natives.h"
#include "bridge/state.h"
#include "bridge/strings.h"
#include "presence/activity.h"

namespace velmora_discord {
namespace {

void reportPresenceResult(discordpp::ClientResult const& result) {
    if (result.Successful()) {
        return;
    }
    char digits[16];
    auto const written = std::to_chars(digits, digits + sizeof digits, static_cast<int>(result.Type()));
    diagnostic("UpdateRichPresence failed (status=", std::string_view(digits, static_cast<size_t>(written.ptr - digits)),
               ")");
}

}  // namespace
}  // namespace velmora_discord

using namespace velmora_discord;

JNIEXPORT void JNICALL VELMORA_NATIVE(nativeUpdatePresence)(JNIEnv* env, jobject, jstring details, jstring state,
                                                            jlong startTimestamp, jstring largeImage,
                                                            jstring largeText, jstring smallImage,
                                                            jstring smallText, jstring partyId, jint partySize,
                                                            jint partyMax, jboolean partyPublic, jstring joinSecret) {
    guardNative([&] {
        auto const client = copyClient();
        if (!client) {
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
            client->UpdateRichPresence(buildActivity(presence), shielded(reportPresenceResult));
        });
    });
}

JNIEXPORT void JNICALL VELMORA_NATIVE(nativeClearPresence)(JNIEnv*, jobject) {
    guardNative([] {
        if (auto const client = copyClient()) {
            client->ClearRichPresence();
        }
    });
}
