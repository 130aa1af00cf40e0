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

discordpp::Activity buildActivity(PresenceArguments const& presence);

}  // namespace velmora_discord
