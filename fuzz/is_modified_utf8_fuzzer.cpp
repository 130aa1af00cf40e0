// The check for bytes NewStringUTF may be given, against the modified UTF-8
// of the JNI specification and against what the fake JNIEnv's NewStringUTF
// accepts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "bridge/base/utf8.h"
#include "fuzz_jvm.h"
#include "modified_utf8.h"
#include "reference_utf8.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    std::string const bytes(reinterpret_cast<char const*>(data), size);
    bool const checked = velmora_discord::isModifiedUtf8(bytes);
    if (checked != velmora_fuzz::decodeModifiedUtf8(bytes).has_value()) {
        velmora_fuzz::mismatch("isModifiedUtf8 differs from the JNI's modified UTF-8");
    }
    // The fake reads up to the terminating zero, as NewStringUTF does.
    if (checked != velmora_fake_jni::decodeModifiedUtf8(bytes.c_str()).has_value()) {
        velmora_fuzz::mismatch("isModifiedUtf8 differs from the fake JNIEnv's NewStringUTF");
    }
    return 0;
}
