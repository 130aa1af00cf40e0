// Game invites to friends, with an outcome the game polls once.
#include "presence/invites.h"

#include "bridge/client/state.h"
#include "bridge/jni/boundary.h"
#include "bridge/jni/java_strings.h"
#include "bridge/jni/natives.h"
#include "bridge/discord/sdk_lock.h"
#include "bridge/discord/shielded.h"
#include "presence/invite_texts.h"
#include "presence/presence_queue.h"
#include "presence/user_id.h"

namespace velmora_discord {
namespace {

constexpr char kInviteMessage[] = "Join my Velmora Civ galaxy!";

}  // namespace

// An outcome that arrives after its client was replaced is not the new client's.
void storeInviteResult(uint64_t epoch, bool sent) {
    g_inviteResult->deliver(epoch, sent ? invite_text::kInviteSent : invite_text::kInviteRejected);
}

void sendActivityInvite(discordpp::Client& client, uint64_t epoch, uint64_t userId) {
    client.SendActivityInvite(userId, kInviteMessage, shielded([epoch](discordpp::ClientResult result) {
                                  storeInviteResult(epoch, result.Successful());
                              }));
}

}  // namespace velmora_discord

using namespace velmora_discord;

JNIEXPORT jboolean JNICALL VELMORA_NATIVE(nativeSendActivityInvite)(JNIEnv* env, jobject, jstring userId) {
    return javaBoolean(guardNative(false, [&] {
        ClientCopy copy = copyClient();
        if (!copy) {
            return false;
        }
        std::string const digits = jstrToUtf8(env, userId);
        EnteredClient const sdk(copy);
        if (copy->GetStatus() != discordpp::Client::Status::Ready) {
            return false;
        }
        auto const recipient = parseUserId(digits);
        if (!recipient) {
            return false;
        }
        inviteOncePresenceSettles(copy, *recipient);
        return true;
    }));
}

JNIEXPORT jstring JNICALL VELMORA_NATIVE(nativePollInviteResult)(JNIEnv* env, jobject) {
    return guardNative<jstring>(nullptr, [env]() -> jstring {
        std::optional<std::string> const outcome = g_inviteResult->take();
        return outcome ? toJavaUtf16(env, *outcome) : nullptr;
    });
}
