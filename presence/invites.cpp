// Game invites to friends, with an outcome the game polls once.
#include "presence/invites.h"

#include "bridge/client/state.h"
#include "bridge/jni/boundary.h"
#include "bridge/jni/java_strings.h"
#include "bridge/jni/natives.h"
#include "bridge/sdk/sdk_lock.h"
#include "presence/presence_queue.h"
#include "presence/user_id.h"

namespace velmora_discord {
namespace {

constexpr char kInviteMessage[] = "Join my Velmora Civ galaxy!";
constexpr char kInviteSent[] = "Discord sent the activity invite";
constexpr char kInviteRejected[] = "Discord rejected the invite; check friendship and game joinability";

}  // namespace

// An outcome that arrives after its client was replaced is not the new client's.
void storeInviteResult(uint64_t epoch, bool sent) {
    Lock socialLock(g_socialMutex);
    if (!isCurrentEpoch(epoch)) {
        return;
    }
    g_inviteResult->assign(sent ? kInviteSent : kInviteRejected);
    g_inviteResultWaiting.store(true, std::memory_order_release);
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
        ClientCopy const copy = copyClient();
        if (!copy) {
            return false;
        }
        std::string const digits = jstrToUtf8(env, userId);
        SdkLock const sdk;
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
        if (!g_inviteResultWaiting.load(std::memory_order_acquire)) {
            return nullptr;
        }
        Lock socialLock(g_socialMutex);
        g_inviteResultWaiting.store(false, std::memory_order_relaxed);  // taken now, or cleared since
        if (g_inviteResult->empty()) {
            return nullptr;
        }
        std::string const outcome = std::move(*g_inviteResult);
        g_inviteResult->clear();
        return toJavaUtf16(env, outcome);
    });
}
