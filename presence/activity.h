// The activity the library submits: the game's presence arguments fitted to
// what Discord accepts, as plain data, and the SDK's Activity built from them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "bridge/discord/sdk_lock.h"
#include "discordpp.h"

namespace velmora_discord {

struct PresenceArguments {
    std::string details;
    std::string state;
    std::string largeImage;
    std::string largeText;
    std::string smallImage;
    std::string smallText;
    std::string partyId;
    std::string joinSecret;
    int64_t startTimestamp;
    int32_t partySize;
    int32_t partyMax;
    bool partyPublic;
};

// The fields of a Playing activity on Desktop that go to Discord; absent
// ones are not set.
struct FittedPresence {
    struct Party {
        std::string id;
        int32_t size;
        int32_t max;
        bool isPublic;
    };

    std::optional<std::string> details;
    std::optional<std::string> state;
    std::optional<uint64_t> start;
    bool hasAssets = false;
    std::optional<std::string> largeImage;
    std::optional<std::string> largeText;
    std::optional<std::string> smallImage;
    std::optional<std::string> smallText;
    std::optional<Party> party;
    std::optional<std::string> joinSecret;
};

// As much of the presence as Discord accepts. Display texts (details, state,
// the image tooltips) of fewer than 2 characters are left out, longer than
// 128 UTF-16 units cut at a character boundary; an image key is left out when
// empty or over 300 units. The party (size at least 1, and at most max
// unless max is 0, which shows no maximum) and the join secret need 2
// characters to 128 units and are never cut: one too long leaves its group
// out, with a diagnostic line.
FittedPresence fitPresence(PresenceArguments const& presence);

discordpp::Activity buildActivity(FittedPresence const& presence) VELMORA_REQUIRES(g_sdkMutex);

}  // namespace velmora_discord
