// The player's rich presence, built afresh from the game's arguments.
#include <charconv>

#include "bridge/boundary.h"
#include "bridge/natives.h"
#include "bridge/state.h"
#include "bridge/strings.h"

namespace velmora_discord {
namespace {

// A text shorter than this is left out of the activity.
constexpr size_t kShortestText = 2;

struct PresenceArguments {
    std::string details;
    std::string state;
    std::string largeImage;
    std::string largeText;
    std::string smallImage;
    std::string smallText;
    std::string partyId;
    std::string joinSecret;
    jlong startTimestamp;
    jint partySize;
    jint partyMax;
    bool partyPublic;
};

bool usableText(std::string const& text) { return text.size() >= kShortestText; }

discordpp::Activity buildActivity(PresenceArguments const& presence) {
    discordpp::Activity activity;
    activity.SetType(discordpp::ActivityTypes::Playing);
    activity.SetSupportedPlatforms(discordpp::ActivityGamePlatforms::Desktop);
    if (usableText(presence.details)) {
        activity.SetDetails(presence.details);
    }
    if (usableText(presence.state)) {
        activity.SetState(presence.state);
    }
    if (presence.startTimestamp > 0) {
        discordpp::ActivityTimestamps timestamps;
        timestamps.SetStart(static_cast<uint64_t>(presence.startTimestamp));
        activity.SetTimestamps(timestamps);
    }
    if (!presence.largeImage.empty() || !presence.smallImage.empty()) {
        discordpp::ActivityAssets assets;
        if (!presence.largeImage.empty()) {
            assets.SetLargeImage(presence.largeImage);
        }
        if (usableText(presence.largeText)) {
            assets.SetLargeText(presence.largeText);
        }
        if (!presence.smallImage.empty()) {
            assets.SetSmallImage(presence.smallImage);
        }
        if (usableText(presence.smallText)) {
            assets.SetSmallText(presence.smallText);
        }
        activity.SetAssets(assets);
    }
    if (usableText(presence.partyId) && presence.partySize >= 1 && presence.partySize <= presence.partyMax) {
        discordpp::ActivityParty party;
        party.SetId(presence.partyId);
        party.SetCurrentSize(presence.partySize);
        party.SetMaxSize(presence.partyMax);
        party.SetPrivacy(presence.partyPublic ? discordpp::ActivityPartyPrivacy::Public
                                              : discordpp::ActivityPartyPrivacy::Private);
        activity.SetParty(party);
    }
    if (usableText(presence.joinSecret)) {
        discordpp::ActivitySecrets secrets;
        secrets.SetJoin(presence.joinSecret);
        activity.SetSecrets(secrets);
    }
    return activity;
}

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
