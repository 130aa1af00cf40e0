#include "game_calls.h"

#include "natives/natives.h"

namespace velmora_stress {

GameCalls::GameCalls(velmora_fake_jni::FakeJvm& jvm) : jvm_(jvm), env_(jvm.env()) {}

jstring GameCalls::argument(JavaText text) { return text ? jvm_.newString(*text) : nullptr; }

void GameCalls::release(jstring text) {
    if (text != nullptr) {
        env_->DeleteLocalRef(text);
    }
}

std::optional<std::u16string> GameCalls::take(jstring text) {
    if (text == nullptr) {
        return std::nullopt;
    }
    std::u16string chars = jvm_.readString(text);
    env_->DeleteLocalRef(text);
    return chars;
}

bool GameCalls::init(jlong applicationId, JavaText launchCommand, JavaText savedToken) {
    jstring const command = argument(launchCommand);
    jstring const token = argument(savedToken);
    bool const started = VELMORA_NATIVE(nativeInit)(env_, nullptr, applicationId, command, token) == JNI_TRUE;
    release(command);
    release(token);
    return started;
}

void GameCalls::runCallbacks() { VELMORA_NATIVE(nativeRunCallbacks)(env_, nullptr); }

void GameCalls::shutdown() { VELMORA_NATIVE(nativeShutdown)(env_, nullptr); }

std::optional<std::u16string> GameCalls::socialStatus() {
    return take(VELMORA_NATIVE(nativeSocialStatus)(env_, nullptr));
}

bool GameCalls::authorize() { return VELMORA_NATIVE(nativeAuthorize)(env_, nullptr) == JNI_TRUE; }

std::optional<std::u16string> GameCalls::takeRefreshToken() {
    return take(VELMORA_NATIVE(nativeTakeRefreshToken)(env_, nullptr));
}

void GameCalls::updatePresence(PresenceArguments const& presence) {
    jstring const texts[] = {argument(presence.details),   argument(presence.state),      argument(presence.largeImage),
                             argument(presence.largeText), argument(presence.smallImage), argument(presence.smallText),
                             argument(presence.partyId),   argument(presence.joinSecret)};
    VELMORA_NATIVE(nativeUpdatePresence)
    (env_, nullptr, texts[0], texts[1], presence.startTimestamp, texts[2], texts[3], texts[4], texts[5], texts[6],
     presence.partySize, presence.partyMax, presence.partyPublic ? JNI_TRUE : JNI_FALSE, texts[7]);
    for (jstring const text : texts) {
        release(text);
    }
}

void GameCalls::clearPresence() { VELMORA_NATIVE(nativeClearPresence)(env_, nullptr); }

bool GameCalls::sendInvite(JavaText userId) {
    jstring const id = argument(userId);
    bool const sent = VELMORA_NATIVE(nativeSendActivityInvite)(env_, nullptr, id) == JNI_TRUE;
    release(id);
    return sent;
}

std::optional<std::u16string> GameCalls::pollInviteResult() {
    return take(VELMORA_NATIVE(nativePollInviteResult)(env_, nullptr));
}

std::optional<std::u16string> GameCalls::pollJoinSecret() {
    return take(VELMORA_NATIVE(nativePollJoinSecret)(env_, nullptr));
}

std::optional<std::vector<std::optional<std::u16string>>> GameCalls::friends() {
    jobjectArray const array = VELMORA_NATIVE(nativeGetFriends)(env_, nullptr);
    if (array == nullptr) {
        return std::nullopt;
    }
    auto records = jvm_.readStringArray(array);
    env_->DeleteLocalRef(array);
    return records;
}

std::u16string widened(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

std::optional<std::string> narrowed(std::u16string_view units) {
    std::string ascii;
    ascii.reserve(units.size());
    for (char16_t const unit : units) {
        if (unit >= 0x80) {
            return std::nullopt;
        }
        ascii.push_back(static_cast<char>(unit));
    }
    return ascii;
}

}  // namespace velmora_stress
