// Bench-only natives of net.quorvane.Velmora.discord.bench.Baselines: the bare
// JNI floor each library call is compared with (for the friends list with the
// SDK reads it needs), the library's toJavaUtf16 and jstrToUtf8 reached
// directly, and the blanking of an SDK log line beside a copy of it. Never
// shipped; the version script hides everything else, the library's own
// natives among it.
//
// The harness prepares every input on its one thread before it times
// anything, so the natives read the inputs without a lock.
#include <jni.h>

#include <deque>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/base/no_destructor.h"
#include "bridge/discord/known_secrets.h"
#include "bridge/discord/log_redaction.h"
#include "bridge/discord/sdk_lock.h"
#include "bridge/jni/java_strings.h"
#include "bridge/jni/local_ref.h"
#include "discordpp.h"

#define BENCH_NATIVE(Result, name) \
    extern "C" JNIEXPORT Result JNICALL Java_net_quorvane_Velmora_discord_bench_Baselines_##name

namespace {

using velmora_discord::LocalRef;
using velmora_discord::NoDestructor;

// One text as bytes and as the UTF-16 units of the string they make.
struct Text {
    std::string utf8;
    std::vector<jchar> units;
};

// A deque, so a text stays where it is while more are prepared.
std::deque<Text> g_texts;
std::vector<std::string> g_records;
jclass g_stringClass = nullptr;  // a global reference, kept for the process
// The SDK's line, and the copy of it the SDK hands the log callback, its
// buffer kept from one call to the next as the SDK's own would be reused.
std::string g_sdkLogLine;
std::string g_handedLine;

Text const& textAt(jint index) {
    if (index < 0 || static_cast<size_t>(index) >= g_texts.size()) {
        throw std::out_of_range("no such prepared text");
    }
    return g_texts[static_cast<size_t>(index)];
}

std::string bytesOf(JNIEnv* env, jbyteArray array) {
    std::string bytes(static_cast<size_t>(env->GetArrayLength(array)), '\0');
    env->GetByteArrayRegion(array, 0, static_cast<jsize>(bytes.size()), reinterpret_cast<jbyte*>(bytes.data()));
    return bytes;
}

std::vector<jchar> unitsOf(JNIEnv* env, jcharArray array) {
    std::vector<jchar> units(static_cast<size_t>(env->GetArrayLength(array)));
    env->GetCharArrayRegion(array, 0, static_cast<jsize>(units.size()), units.data());
    return units;
}

// Runs a native's body; a C++ exception becomes a Java IllegalStateException.
template <class Result, class Body>
Result reportingToJava(JNIEnv* env, Body&& body) noexcept {
    try {
        return body();
    } catch (std::exception const& error) {
        if (!env->ExceptionCheck()) {
            env->ThrowNew(env->FindClass("java/lang/IllegalStateException"), error.what());
        }
    } catch (...) {
        if (!env->ExceptionCheck()) {
            env->ThrowNew(env->FindClass("java/lang/IllegalStateException"), "unknown exception");
        }
    }
    return Result{};
}

}  // namespace

BENCH_NATIVE(void, emptyNative)(JNIEnv*, jclass) {}

BENCH_NATIVE(jstring, nullNative)(JNIEnv*, jclass) { return nullptr; }

BENCH_NATIVE(jint, prepareText)(JNIEnv* env, jclass, jbyteArray utf8, jcharArray units) {
    return reportingToJava<jint>(env, [&] {
        g_texts.push_back(Text{bytesOf(env, utf8), unitsOf(env, units)});
        return static_cast<jint>(g_texts.size() - 1);
    });
}

BENCH_NATIVE(jstring, libraryToJavaUtf16)(JNIEnv* env, jclass, jint text) {
    return reportingToJava<jstring>(env, [&] { return velmora_discord::toJavaUtf16(env, textAt(text).utf8); });
}

BENCH_NATIVE(jstring, bareNewStringUtf)(JNIEnv* env, jclass, jint text) {
    return reportingToJava<jstring>(env, [&] { return env->NewStringUTF(textAt(text).utf8.c_str()); });
}

BENCH_NATIVE(jstring, bareNewString)(JNIEnv* env, jclass, jint text) {
    return reportingToJava<jstring>(env, [&] {
        std::vector<jchar> const& units = textAt(text).units;
        return env->NewString(units.data(), static_cast<jsize>(units.size()));
    });
}

BENCH_NATIVE(jint, libraryJstrToUtf8)(JNIEnv* env, jclass, jstring text) {
    return reportingToJava<jint>(env, [&] { return static_cast<jint>(velmora_discord::jstrToUtf8(env, text).size()); });
}

BENCH_NATIVE(jbyteArray, libraryJstrToUtf8Bytes)(JNIEnv* env, jclass, jstring text) {
    return reportingToJava<jbyteArray>(env, [&]() -> jbyteArray {
        std::string const bytes = velmora_discord::jstrToUtf8(env, text);
        auto const length = static_cast<jsize>(bytes.size());
        jbyteArray const array = env->NewByteArray(length);
        if (array != nullptr) {
            env->SetByteArrayRegion(array, 0, length, reinterpret_cast<jbyte const*>(bytes.data()));
        }
        return array;
    });
}

// The least a conversion must do that leaves no copy of the text in the
// virtual machine's heap and answers a std::string: the length, the modified
// UTF-8 into a buffer of its own, and the string made of it, up to the zero
// the virtual machine writes. Nothing is checked, rewritten or wiped. Answers
// the size.
BENCH_NATIVE(jint, bareRegionToString)(JNIEnv* env, jclass, jstring text) {
    return reportingToJava<jint>(env, [&] {
        constexpr jsize kMostUnits = 1024;
        char buffer[3 * kMostUnits + 1];
        jsize const units = env->GetStringLength(text);
        if (units > kMostUnits) {
            throw std::length_error("text too long for the region's buffer");
        }
        env->GetStringUTFRegion(text, 0, units, buffer);
        return static_cast<jint>(std::string(buffer).size());
    });
}

// The JVM's own copy of the characters, released at once; answers its first
// byte so the copy cannot be skipped.
BENCH_NATIVE(jint, bareGetStringUtfChars)(JNIEnv* env, jclass, jstring text) {
    char const* const chars = env->GetStringUTFChars(text, nullptr);
    if (chars == nullptr) {
        return -1;
    }
    jint const first = static_cast<unsigned char>(chars[0]);
    env->ReleaseStringUTFChars(text, chars);
    return first;
}

BENCH_NATIVE(jint, prepareRecords)(JNIEnv* env, jclass, jobjectArray records) {
    return reportingToJava<jint>(env, [&] {
        if (g_stringClass == nullptr) {
            LocalRef<jclass> const stringClass(env, env->FindClass("java/lang/String"));
            g_stringClass = static_cast<jclass>(env->NewGlobalRef(stringClass.get()));
        }
        jsize const count = env->GetArrayLength(records);
        g_records.clear();
        for (jsize index = 0; index < count; ++index) {
            LocalRef<jbyteArray> const record(env, static_cast<jbyteArray>(env->GetObjectArrayElement(records, index)));
            g_records.push_back(bytesOf(env, record.get()));
        }
        return static_cast<jint>(g_records.size());
    });
}

// The fastest bare path to the array of the prepared records: the class
// looked up once, one NewStringUTF per record, each local reference dropped
// once stored.
jobjectArray preparedRecordsArray(JNIEnv* env) {
    LocalRef<jobjectArray> array(env,
                                 env->NewObjectArray(static_cast<jsize>(g_records.size()), g_stringClass, nullptr));
    if (array.get() == nullptr) {
        return nullptr;
    }
    jsize index = 0;
    for (std::string const& record : g_records) {
        LocalRef<jstring> const element(env, env->NewStringUTF(record.c_str()));
        if (element.get() == nullptr) {
            return nullptr;
        }
        env->SetObjectArrayElement(array.get(), index++, element.get());
    }
    return array.release();
}

// Every SDK read nativeGetFriends makes, the answers dropped (calls into the
// SDK's library, so none is left out): the status, the relationships, and of
// each friend its type, user, name, avatar URL, status and id. This library
// holds its own copy of the library's state, without the signed-in client, so
// it reads through a client of its own: the simulated Discord lists the same
// relationships to every client, and a status costs the same whatever it is.
void readFriendsFromSdk() {
    static NoDestructor<discordpp::Client> reader;
    reader->GetStatus();
    for (discordpp::RelationshipHandle const& relationship : reader->GetRelationships()) {
        if (relationship.DiscordRelationshipType() != discordpp::RelationshipType::Friend) {
            continue;
        }
        std::optional<discordpp::UserHandle> const user = relationship.User();
        if (!user || !*user) {
            continue;
        }
        using Avatar = discordpp::UserHandle::AvatarType;
        user->DisplayName();
        user->AvatarUrl(Avatar::Png, Avatar::Png);
        user->Status();
        relationship.Id();
    }
}

BENCH_NATIVE(jobjectArray, bareStringArray)(JNIEnv* env, jclass) {
    return reportingToJava<jobjectArray>(env, [&] { return preparedRecordsArray(env); });
}

// The floor of nativeGetFriends: what it must read of the SDK, then the bare array.
BENCH_NATIVE(jobjectArray, sdkReadsAndBareStringArray)(JNIEnv* env, jclass) {
    return reportingToJava<jobjectArray>(env, [&] {
        readFriendsFromSdk();
        return preparedRecordsArray(env);
    });
}

// Fills this library's set of handled secrets as a long session does, every
// slot with a value of a token's length, and keeps the line to forward.
BENCH_NATIVE(void, prepareSdkLogLine)(JNIEnv* env, jclass, jbyteArray line) {
    reportingToJava<int>(env, [&] {
        g_sdkLogLine = bytesOf(env, line);
        g_handedLine.reserve(g_sdkLogLine.size());
        std::mt19937_64 draw(42);
        velmora_discord::SdkLock const sdk;
        for (size_t value = 0; value < velmora_discord::kKnownSecrets; ++value) {
            std::string secret;
            for (int at = 0; at < 40; ++at) {
                secret.push_back(static_cast<char>('A' + draw() % 26));
            }
            velmora_discord::rememberKnownSecret(secret);
        }
        return 0;
    });
}

// What the library does to a line before it forwards it, on the SDK's copy
// of it. Answers the copy's size.
BENCH_NATIVE(jint, forwardSdkLogLine)(JNIEnv*, jclass) {
    g_handedLine.assign(g_sdkLogLine);
    velmora_discord::blankForwardedLine(g_handedLine);
    return static_cast<jint>(g_handedLine.size());
}

// The copy alone. Answers its size.
BENCH_NATIVE(jint, copySdkLogLine)(JNIEnv*, jclass) {
    g_handedLine.assign(g_sdkLogLine);
    return static_cast<jint>(g_handedLine.size());
}

// The line as the last call left it, to show both sides made the same bytes.
BENCH_NATIVE(jbyteArray, handedSdkLogLine)(JNIEnv* env, jclass) {
    auto const length = static_cast<jsize>(g_handedLine.size());
    jbyteArray const array = env->NewByteArray(length);
    if (array != nullptr) {
        env->SetByteArrayRegion(array, 0, length, reinterpret_cast<jbyte const*>(g_handedLine.data()));
    }
    return array;
}
