/*
 * Passes the prefix and the three texts on as unjoined views, so no buffer is needed to build the
 * line.
 */
#include "bridge/base/diagnostic.h"

#include "bridge/base/platform.h"

namespace velmora_discord {

void diagnostic(std::string_view text, std::string_view more, std::string_view rest) noexcept {
    static constexpr std::string_view prefix = "[DiscordSDK] ";
    std::string_view const pieces[] = {prefix, text, more, rest};
    writeDiagnosticLine(pieces);
}

}  // namespace velmora_discord
