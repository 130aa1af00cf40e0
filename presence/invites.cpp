#include "presence/invites.h"

#include "bridge/base/mailbox.h"
#include "bridge/base/no_destructor.h"
#include "bridge/discord/shielded.h"

namespace velmora_discord {
namespace {

constexpr char kInviteMessage[] = "Join my Velmora Civ galaxy!";

NoDestructor<Mailbox<KeepNewest<std::string>>> g_inviteOutcome;

}  // namespace

void sendActivityInvite(discordpp::Client& client, uint64_t userId, std::function<void(bool sent)> answered) {
    client.SendActivityInvite(userId, kInviteMessage,
                              shielded([answered = std::move(answered)](discordpp::ClientResult result) {
                                  runByThePump();
                                  answered(result.Successful());
                              }));
}

void storeInviteOutcome(bool sent) {
    g_inviteOutcome->deliver(sent ? invite_text::kInviteSent : invite_text::kInviteRejected);
}

std::optional<std::string> takeInviteOutcome() { return g_inviteOutcome->take(); }

void forgetInviteOutcome() { g_inviteOutcome->clear(); }

}  // namespace velmora_discord
