// sdkBytesToJava, for SDK texts meant for NewStringUTF: what NewStringUTF
// makes of the bytes when they pass the modified UTF-8 check, else what
// toJavaUtf16 makes of the bytes before the first zero byte; never a misuse
// of NewStringUTF (the fake JNIEnv ends the run on one).
#include <cstddef>
#include <cstdint>
#include <string>

#include "bridge/base/utf8.h"
#include "bridge/jni/java_strings.h"
#include "fuzz_jvm.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    using namespace velmora_discord;
    JNIEnv* env = velmora_fuzz::fuzzEnv();
    std::string const bytes(reinterpret_cast<char const*>(data), size);
    std::string const beforeZero = bytes.substr(0, bytes.find('\0'));
    std::u16string const made = velmora_fuzz::charactersOf(sdkBytesToJava(env, bytes));
    std::u16string const expected = velmora_fuzz::charactersOf(
        isModifiedUtf8(beforeZero) ? env->NewStringUTF(beforeZero.c_str()) : toJavaUtf16(env, beforeZero));
    if (made != expected) {
        velmora_fuzz::mismatch("sdkBytesToJava differs from its definition");
    }
    return 0;
}
