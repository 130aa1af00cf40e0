#include "presence/activity.h"

#include <optional>
#include <string_view>

#include "bridge/base/diagnostic.h"

namespace velmora_discord {
namespace {

// Discord's ranges for an activity's texts. The lower bounds count characters
// (code points); the upper ones UTF-16 units, the stricter reading of
// "characters", so a text within them is within either.
constexpr size_t kFewestTextCharacters = 2;
constexpr size_t kMostTextUnits = 128;
constexpr size_t kMostImageKeyUnits = 300;

bool startsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0U) != 0x80U; }

// A character of a four-byte UTF-8 form takes two UTF-16 units.
size_t utf16UnitsOf(char lead) { return static_cast<unsigned char>(lead) >= 0xF0U ? 2 : 1; }

struct TextLength {
    size_t characters = 0;
    size_t utf16Units = 0;
};

// The texts are well-formed UTF-8.
TextLength lengthOf(std::string_view text) {
    TextLength length;
    for (char const byte : text) {
        if (startsCharacter(byte)) {
            ++length.characters;
            length.utf16Units += utf16UnitsOf(byte);
        }
    }
    return length;
}

// The longest start of text, ending at a character boundary, of at most mostUnits UTF-16 units.
std::string_view cutToUnits(std::string_view text, size_t mostUnits) {
    size_t units = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        if (startsCharacter(text[at])) {
            units += utf16UnitsOf(text[at]);
            if (units > mostUnits) {
                return text.substr(0, at);
            }
        }
    }
    return text;
}

// A text Discord only shows: too short to show is left out, too long is cut.
std::optional<std::string> displayText(std::string const& text) {
    if (lengthOf(text).characters < kFewestTextCharacters) {
        return std::nullopt;
    }
    return std::string(cutToUnits(text, kMostTextUnits));
}

bool usableImageKey(std::string const& key) { return !key.empty() && lengthOf(key).utf16Units <= kMostImageKeyUnits; }

constexpr std::string_view kPartyIdTooLong = "nativeUpdatePresence: partyId longer than 128 characters; party left out";
constexpr std::string_view kJoinSecretTooLong =
    "nativeUpdatePresence: joinSecret longer than 128 characters; secrets left out";

// Whether the group a party id or join secret carries goes in. It is never
// cut, since a cut one joins nobody; one too long is told, without its content.
bool identifierFits(std::string const& text, std::string_view tooLongLine) {
    TextLength const length = lengthOf(text);
    if (length.characters < kFewestTextCharacters) {
        return false;
    }
    if (length.utf16Units > kMostTextUnits) {
        diagnostic(tooLongLine);
        return false;
    }
    return true;
}

}  // namespace

FittedPresence fitPresence(PresenceArguments const& presence) {
    FittedPresence fitted;
    fitted.details = displayText(presence.details);
    fitted.state = displayText(presence.state);
    if (presence.startTimestamp > 0) {
        fitted.start = static_cast<uint64_t>(presence.startTimestamp);
    }
    bool const showsLargeImage = usableImageKey(presence.largeImage);
    bool const showsSmallImage = usableImageKey(presence.smallImage);
    if (showsLargeImage || showsSmallImage) {
        fitted.hasAssets = true;
        if (showsLargeImage) {
            fitted.largeImage = presence.largeImage;
        }
        fitted.largeText = displayText(presence.largeText);
        if (showsSmallImage) {
            fitted.smallImage = presence.smallImage;
        }
        fitted.smallText = displayText(presence.smallText);
    }
    // A maximum of 0 means Discord shows none.
    bool const partySizeFits =
        presence.partySize >= 1 && (presence.partyMax == 0 || presence.partySize <= presence.partyMax);
    if (partySizeFits && identifierFits(presence.partyId, kPartyIdTooLong)) {
        fitted.party =
            FittedPresence::Party{presence.partyId, presence.partySize, presence.partyMax, presence.partyPublic};
    }
    if (identifierFits(presence.joinSecret, kJoinSecretTooLong)) {
        fitted.joinSecret = presence.joinSecret;
    }
    return fitted;
}

discordpp::Activity buildActivity(FittedPresence const& presence) {
    discordpp::Activity activity;
    activity.SetType(discordpp::ActivityTypes::Playing);
    activity.SetSupportedPlatforms(discordpp::ActivityGamePlatforms::Desktop);
    if (presence.details) {
        activity.SetDetails(presence.details);
    }
    if (presence.state) {
        activity.SetState(presence.state);
    }
    if (presence.start) {
        discordpp::ActivityTimestamps timestamps;
        timestamps.SetStart(*presence.start);
        activity.SetTimestamps(timestamps);
    }
    if (presence.hasAssets) {
        discordpp::ActivityAssets assets;
        if (presence.largeImage) {
            assets.SetLargeImage(presence.largeImage);
        }
        if (presence.largeText) {
            assets.SetLargeText(presence.largeText);
        }
        if (presence.smallImage) {
            assets.SetSmallImage(presence.smallImage);
        }
        if (presence.smallText) {
            assets.SetSmallText(presence.smallText);
        }
        activity.SetAssets(assets);
    }
    if (presence.party) {
        discordpp::ActivityParty party;
        party.SetId(presence.party->id);
        party.SetCurrentSize(presence.party->size);
        party.SetMaxSize(presence.party->max);
        party.SetPrivacy(presence.party->isPublic ? discordpp::ActivityPartyPrivacy::Public
                                                  : discordpp::ActivityPartyPrivacy::Private);
        activity.SetParty(party);
    }
    if (presence.joinSecret) {
        discordpp::ActivitySecrets secrets;
        secrets.SetJoin(*presence.joinSecret);
        activity.SetSecrets(secrets);
    }
    return activity;
}

}  // namespace velmora_discord
