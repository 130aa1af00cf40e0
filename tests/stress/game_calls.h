// The natives as one game thread calls them: on that thread's own JNIEnv,
// with its arguments made there and its results read and released there.
#pragma once

#include <jni.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fake_jni.h"

namespace velmora_stress {

// An argument the game may pass: a Java string, or null.
using JavaText = std::optional<std::u16string_view>;

struct PresenceArguments {
    JavaText details, state, largeImage, largeText, smallImage, smallText, partyId, joinSecret;
    jlong startTimestamp = 0;
    jint partySize = 0;
    jint partyMax = 0;
    bool partyPublic = false;
};

class GameCalls {
public:
    // Binds to the calling thread's env; use the object on that thread only.
    explicit GameCalls(velmora_fake_jni::FakeJvm& jvm);

    bool init(jlong applicationId, JavaText launchCommand, JavaText savedToken);
    void runCallbacks();
    void shutdown();
    std::optional<std::u16string> socialStatus();
    bool authorize();
    std::optional<std::u16string> takeRefreshToken();
    void updatePresence(PresenceArguments const& presence);
    void clearPresence();
    bool sendInvite(JavaText userId);
    std::optional<std::u16string> pollInviteResult();
    std::optional<std::u16string> pollJoinSecret();
    // Null elements read as std::nullopt; the array itself as std::nullopt when null.
    std::optional<std::vector<std::optional<std::u16string>>> friends();

    JNIEnv* env() const { return env_; }

private:
    jstring argument(JavaText text);
    void release(jstring text);
    std::optional<std::u16string> take(jstring text);

    velmora_fake_jni::FakeJvm& jvm_;
    JNIEnv* env_;
};

// UTF-16 of ASCII text, for comparing with what the natives return.
std::u16string widened(std::string_view ascii);
// The ASCII text of UTF-16 units that are all below 0x80; std::nullopt otherwise.
std::optional<std::string> narrowed(std::u16string_view units);

}  // namespace velmora_stress
