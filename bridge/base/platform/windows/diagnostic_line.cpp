#include <cstdio>

#include "bridge/base/platform.h"

namespace velmora_discord {

void writeDiagnosticLine(std::span<std::string_view const> pieces) noexcept {
    // The C runtime's stream lock is recursive: the writes inside take it
    // again, and no other thread's line comes between them.
    _lock_file(stderr);
    for (std::string_view piece : pieces) {
        std::fwrite(piece.data(), 1, piece.size(), stderr);
    }
    std::fputc('\n', stderr);
    std::fflush(stderr);
    _unlock_file(stderr);
}

}  // namespace velmora_discord
