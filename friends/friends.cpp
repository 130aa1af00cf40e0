// The friends list handed to the game as an array of tab-separated records.
#include "bridge/boundary.h"
#include "bridge/local_ref.h"
#include "bridge/natives.h"
#include "bridge/sdk_lock.h"
#include "bridge/state.h"
#include "bridge/strings.h"
#include "friends/friend_records.h"

using namespace velmora_discord;

JNIEXPORT jobjectArray JNICALL VELMORA_NATIVE(nativeGetFriends)(JNIEnv* env, jobject) {
    return guardNative<jobjectArray>(nullptr, [env]() -> jobjectArray {
        std::vector<std::string> records;
        if (ClientCopy const copy = copyClient()) {
            SdkLock const sdk;
            records = gatherFriendRecords(*copy);
        }
        LocalRef<jclass> const stringClass(env, env->FindClass("java/lang/String"));
        if (stringClass.get() == nullptr) {
            return nullptr;
        }
        LocalRef<jobjectArray> friends(
            env, env->NewObjectArray(static_cast<jsize>(records.size()), stringClass.get(), nullptr));
        if (friends.get() == nullptr) {
            return nullptr;
        }
        jsize index = 0;
        for (std::string const& record : records) {
            LocalRef<jstring> const element(env, toJavaUtf16(env, record));
            if (element.get() == nullptr) {
                // The virtual machine could not make the string; its exception is pending.
                return nullptr;
            }
            env->SetObjectArrayElement(friends.get(), index++, element.get());
        }
        return friends.release();
    });
}
