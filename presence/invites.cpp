// Game invites to friends, with an outcome the game polls once.
#include "bridge/boundary.h"
#include "bridge/natives.h"
#include "bridge/state.h"
#include "bridge/strings.h"
#include "presence/user_id.h"

namespace velmora_discord {
namespace {

constexpr char kInviteMessage[] = "Join my Velmora Civ galaxy!";
constexpr char kInviteSent[] = "Discord sent the activity invite";
constexpr char kInviteRejected[] = "Discord rejected the invite; check friendship and game joinability";

// An outcome that arrives after its client was replaced is not the new client's.
void storeInviteResult(uint64_t epoch, discordpp::ClientResult const& result) VELMORA_EXCLUDES(g_socialMutex) {
    Lock socialLock(g_socialMutex);
    if (!isCurrentEpoch(epoch)) {
        return;
    }
    g_inviteResult->assign(result.Successful() ? kInviteSent : kInviteRejected);
    g_inviteResultWaiting.store(true, std::memory_order_release);
}

}  // namespace
}  // namespace velmora_discord

using namespace velmora_discord;

JNIEXPORT jboolean JNICALL VELMORA_NATIVE(nativeSendActivityInvite)(JNIEnv* env, jobject, jstring userId) {
    return javaBoolean(guardNative(false, [&] {
        ClientCopy const copy = copyClient();
        if (!copy.client || copy.client->GetStatus() != discordpp::Client::Status::Ready) {
            return false;
        }
        auto const recipient = parseUserId(jstrToUtf8(env, userId));
        if (!recipient) {
            return false;
        }
        copy.client->SendActivityInvite(
            *recipient, kInviteMessage,
            shielded([epoch = copy.epoch](discordpp::ClientResult result) { storeInviteResult(epoch, result); }));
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
