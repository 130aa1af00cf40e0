#include "bridge/boundary.h"

#include <cstdio>

namespace velmora_discord {

void diagnostic(std::string_view text, std::string_view more, std::string_view rest) noexcept {
    static constexpr std::string_view prefix = "[DiscordSDK] ";
    // One locked write sequence, so lines from concurrent threads never interleave.
    flockfile(stderr);
    for (std::string_view piece : {prefix, text, more, rest}) {
        fwrite_unlocked(piece.data(), 1, piece.size(), stderr);
    }
    fputc_unlocked('\n', stderr);
    fflush_unlocked(stderr);
    funlockfile(stderr);
}

}  // namespace velmora_discord
