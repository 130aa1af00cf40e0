// The activity the library submits, built from the game's presence arguments.
#pragma once

#include <jni.h>

#include <string>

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
    jlong startTimestamp;
    jint partySize;
    jint partyMax;
    bool partyPublic;
};

// Type Playing on Desktop, with as much of the presence as Discord accepts.
// Display texts (details, state, the image tooltips) of fewer than 2
// characters are left out, longer than 128 UTF-16 units cut at a character
// boundary; an image key is left out when empty or over 300 units. The party
// (1 <= size <= max) and the join secret need 2 characters to 128 units and
// are never cut: one too long leaves its group out, with a diagnostic line.
discordpp::Activity buildActivity(PresenceArguments const& presence);

}  // namespace velmora_discord
