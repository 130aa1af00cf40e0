#include "presence/activity.h"

namespace velmora_discord {
namespace {

// A text shorter than this is left out of the activity.
constexpr size_t kShortestText = 2;

bool usableText(std::string const& text) { return text.size() >= kShortestText; }

}  // namespace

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

}  // namespace velmora_discord
