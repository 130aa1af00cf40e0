#include "auth/refresh_handoff.h"

#include "bridge/base/mailbox.h"
#include "bridge/base/no_destructor.h"

namespace velmora_discord {
namespace {

NoDestructor<Mailbox<KeepNewest<Secret>>> g_refreshPending;

}  // namespace

void offerRefreshToken(Secret const& refreshToken) {
    if (!refreshToken.empty()) {
        g_refreshPending->deliver(refreshToken);
    }
}

std::optional<Secret> takeRefreshToken() { return g_refreshPending->take(); }

void giveBackRefreshToken(Secret refreshToken) { g_refreshPending->giveBack(std::move(refreshToken)); }

}  // namespace velmora_discord
