// The friends list handed to the game as an array of tab-separated records,
// in two steps: everything from the SDK into plain memory, then, with no SDK
// object left, the array and its strings.
#include "bridge/discord/sdk_lock.h"
#include "bridge/jni/boundary.h"
#include "bridge/jni/java_strings.h"
#include "bridge/jni/local_ref.h"
#include "friends/friend_records.h"
#include "natives/natives.h"
#include "session/session.h"

using namespace velmora_discord;

namespace {

// The first step, inside the SDK: the records of the current client.
FriendRecords readFriendsOfTheClient() {
    SdkLock const sdk;
    Session* const session = currentSession();
    return session != nullptr ? readFriendRecords(session->client()) : FriendRecords{};
}

jstring recordToJava(JNIEnv* env, FriendRecords::Record const& record) {
    return record.isPlainAscii ? env->NewStringUTF(record.text.data()) : terminatedUtf8ToJava(env, record.text);
}

}  // namespace

JNIEXPORT jobjectArray JNICALL VELMORA_NATIVE(nativeGetFriends)(JNIEnv* env, jobject) {
    return guardNative<jobjectArray>(nullptr, [env]() -> jobjectArray {
        FriendRecords const records = readFriendsOfTheClient();
        LocalRef<jclass> const stringClass(env, env->FindClass("java/lang/String"));
        if (stringClass.get() == nullptr) {
            return nullptr;
        }
        LocalRef<jobjectArray> friends(
            env, env->NewObjectArray(static_cast<jsize>(records.size()), stringClass.get(), nullptr));
        if (friends.get() == nullptr) {
            return nullptr;
        }
        for (size_t index = 0; index < records.size(); ++index) {
            LocalRef<jstring> const element(env, recordToJava(env, records[index]));
            if (element.get() == nullptr) {
                // The virtual machine could not make the string; its exception is pending.
                return nullptr;
            }
            env->SetObjectArrayElement(friends.get(), static_cast<jsize>(index), element.get());
        }
        return friends.release();
    });
}
