#include "activity_limits.h"

#include <cstddef>
#include <optional>
#include <string>

namespace velmora_sim {
namespace {

struct Range {
    std::size_t fewestCharacters;
    std::size_t mostUtf16Units;
};

constexpr Range kTextRange{2, 128};
constexpr Range kImageKeyRange{1, 300};

// Every byte that is not a continuation byte starts a character; one of a
// four-byte form takes two UTF-16 units.
bool fits(std::optional<std::string> const& text, Range range) {
    if (!text) {
        return true;
    }
    std::size_t characters = 0;
    std::size_t utf16Units = 0;
    for (char const c : *text) {
        auto const byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0U) == 0x80U) {
            continue;
        }
        ++characters;
        utf16Units += byte >= 0xF0U ? 2 : 1;
    }
    return characters >= range.fewestCharacters && utf16Units <= range.mostUtf16Units;
}

}  // namespace

bool withinDiscordLimits(SubmittedActivity const& activity) {
    for (auto const* text : {&activity.details, &activity.state, &activity.largeText, &activity.smallText,
                             &activity.partyId, &activity.joinSecret}) {
        if (!fits(*text, kTextRange)) {
            return false;
        }
    }
    return fits(activity.largeImage, kImageKeyRange) && fits(activity.smallImage, kImageKeyRange);
}

}  // namespace velmora_sim
