#include "fuzz_jvm.h"

namespace velmora_fuzz {

velmora_fake_jni::FakeJvm& fuzzJvm() {
    // Never destroyed: libFuzzer may end the process from any point.
    static auto* const jvm = new velmora_fake_jni::FakeJvm;
    return *jvm;
}

JNIEnv* fuzzEnv() {
    static JNIEnv* const env = fuzzJvm().env();
    return env;
}

std::u16string charactersOf(jstring made) {
    if (made == nullptr || fuzzJvm().pendingException()) {
        mismatch("a conversion gave no string");
    }
    std::u16string characters = fuzzJvm().readString(made);
    fuzzEnv()->DeleteLocalRef(made);
    if (fuzzJvm().liveLocalRefs() != 0) {
        mismatch("a conversion left a local reference behind");
    }
    return characters;
}

}  // namespace velmora_fuzz
