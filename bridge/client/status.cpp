// The status line, and the native that reads it for the game.
#include "bridge/client/status.h"

#include <atomic>

#include "bridge/client/status_texts.h"
#include "bridge/jni/natives.h"

namespace velmora_discord {
namespace {

std::atomic<char const*> g_socialStatus{status_text::kNotSignedIn};

}  // namespace

void showStatus(char const* text) { g_socialStatus.store(text, std::memory_order_release); }

char const* currentStatus() noexcept { return g_socialStatus.load(std::memory_order_acquire); }

bool socialStatus(uint64_t epoch, char const* text) {
    Lock socialLock(g_socialMutex);
    if (!isCurrentEpoch(epoch)) {
        return false;
    }
    showStatus(text);
    return true;
}

}  // namespace velmora_discord

using namespace velmora_discord;

// The texts are ASCII constants, so NewStringUTF takes them as they are.
JNIEXPORT jstring JNICALL VELMORA_NATIVE(nativeSocialStatus)(JNIEnv* env, jobject) {
    return env->NewStringUTF(currentStatus());
}
