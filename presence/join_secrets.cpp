#include "presence/join_secrets.h"

#include "bridge/base/mailbox.h"
#include "bridge/base/no_destructor.h"

namespace velmora_discord {
namespace {

NoDestructor<Mailbox<KeepAllInOrder<std::string>>> g_joinQueue;

}  // namespace

void queueJoinSecret(std::string joinSecret) {
    if (!joinSecret.empty()) {
        g_joinQueue->deliver(std::move(joinSecret));
    }
}

std::optional<std::string> takeJoinSecret() { return g_joinQueue->take(); }

void forgetJoinSecrets() { g_joinQueue->clear(); }

}  // namespace velmora_discord
