#include <cstdio>

#include "bridge/base/platform.h"

namespace velmora_discord {

void writeDiagnosticLine(std::span<std::string_view const> pieces) noexcept {
    // One locked write sequence, so lines from concurrent threads never interleave.
    flockfile(stderr);
    for (std::string_view piece : pieces) {
        fwrite_unlocked(piece.data(), 1, piece.size(), stderr);
    }
    fputc_unlocked('\n', stderr);
    fflush_unlocked(stderr);
    funlockfile(stderr);
}

}  // namespace velmora_discord
