// Test-only natives of net.quorvane.Velmora.discord.testing.Conversions: the
// library's string conversions, reached from a real JVM with byte[] on the
// byte side. Never shipped; the version script hides everything else, the
// library's own natives among it.
#include <jni.h>

#include <string>

#include "bridge/jni/java_strings.h"

namespace {

// Null with the JVM's exception pending when the array cannot be made.
jbyteArray toByteArray(JNIEnv* env, std::string const& bytes) {
    auto const length = static_cast<jsize>(bytes.size());
    jbyteArray const array = env->NewByteArray(length);
    if (array != nullptr) {
        env->SetByteArrayRegion(array, 0, length, reinterpret_cast<jbyte const*>(bytes.data()));
    }
    return array;
}

std::string fromByteArray(JNIEnv* env, jbyteArray array) {
    std::string bytes(static_cast<size_t>(env->GetArrayLength(array)), '\0');
    env->GetByteArrayRegion(array, 0, static_cast<jsize>(bytes.size()), reinterpret_cast<jbyte*>(bytes.data()));
    return bytes;
}

}  // namespace

extern "C" {

JNIEXPORT jstring JNICALL Java_net_quorvane_Velmora_discord_testing_Conversions_toJavaUtf16(JNIEnv* env, jclass,
                                                                                            jbyteArray utf8) {
    try {
        return velmora_discord::toJavaUtf16(env, fromByteArray(env, utf8));
    } catch (...) {
        return nullptr;
    }
}

JNIEXPORT jbyteArray JNICALL Java_net_quorvane_Velmora_discord_testing_Conversions_jstrToUtf8(JNIEnv* env, jclass,
                                                                                              jstring text) {
    try {
        return toByteArray(env, velmora_discord::jstrToUtf8(env, text));
    } catch (...) {
        return nullptr;
    }
}

}  // extern "C"
