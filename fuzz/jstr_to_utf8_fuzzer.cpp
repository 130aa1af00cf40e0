// jstrToUtf8 against UTF-16 encoded as the standard's UTF-8: the input's byte
// pairs are the units of a Java string (little-endian, an odd last byte
// dropped); the bytes made are the reference's, well-formed, and the
// conversion leaves no exception, buffer or reference behind.
#include <cstddef>
#include <cstdint>
#include <string>

#include "bridge/jni/java_strings.h"
#include "fuzz_jvm.h"
#include "reference_utf8.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    std::u16string units;
    for (size_t at = 0; at + 1 < size; at += 2) {
        units.push_back(static_cast<char16_t>(data[at] | (data[at + 1] << 8)));
    }
    velmora_fake_jni::FakeJvm& jvm = velmora_fuzz::fuzzJvm();
    JNIEnv* env = velmora_fuzz::fuzzEnv();
    jstring const text = jvm.newString(units);
    std::string const made = velmora_discord::jstrToUtf8(env, text);
    env->DeleteLocalRef(text);
    if (jvm.pendingException() || jvm.heldStringBuffers() != 0 || jvm.liveLocalRefs() != 0) {
        velmora_fuzz::mismatch("jstrToUtf8 left an exception, a buffer or a reference behind");
    }
    if (made != velmora_fuzz::encodeUtf8(units)) {
        velmora_fuzz::mismatch("jstrToUtf8 differs from the UTF-8 of the units");
    }
    if (!velmora_fuzz::decodeStrictUtf8(made)) {
        velmora_fuzz::mismatch("jstrToUtf8 made ill-formed UTF-8");
    }
    return 0;
}
