// toJavaUtf16 against the strict UTF-8 of the standard: the same characters
// for well-formed input, exactly "[invalid Unicode]" for anything else.
#include <cstddef>
#include <cstdint>
#include <string>

#include "bridge/jni/java_strings.h"
#include "fuzz_jvm.h"
#include "reference_utf8.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    std::string const bytes(reinterpret_cast<char const*>(data), size);
    std::u16string const made =
        velmora_fuzz::charactersOf(velmora_discord::toJavaUtf16(velmora_fuzz::fuzzEnv(), bytes));
    if (made != velmora_fuzz::decodeStrictUtf8(bytes).value_or(u"[invalid Unicode]")) {
        velmora_fuzz::mismatch("toJavaUtf16 differs from strict UTF-8");
    }
    return 0;
}
