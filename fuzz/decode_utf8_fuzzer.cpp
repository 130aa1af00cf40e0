// The decoding behind toJavaUtf16, with no JNIEnv: the ASCII prefix it
// hands to NewStringUTF as it is, and the units it decodes the rest into,
// against the strict UTF-8 of the standard.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bridge/base/utf8.h"
#include "finding.h"
#include "reference_utf8.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    std::string const text(reinterpret_cast<char const*>(data), size);  // a zero byte follows it
    auto const* bytes = reinterpret_cast<unsigned char const*>(text.c_str());
    size_t const prefix = velmora_discord::plainAsciiPrefix(bytes, size);
    if (prefix > size || !std::all_of(bytes, bytes + prefix, [](unsigned char b) { return b != 0 && b < 0x80; }) ||
        (prefix < size && bytes[prefix] != 0 && bytes[prefix] < 0x80)) {
        velmora_fuzz::mismatch("plainAsciiPrefix is not the run of ASCII without a zero byte at the start");
    }
    if (prefix == size) {
        return 0;
    }
    std::vector<uint16_t> units(size + velmora_discord::kUnitsPastTheEnd);
    std::copy(bytes, bytes + prefix, units.data());
    size_t const count = velmora_discord::decodeUtf8(bytes, size, prefix, units.data());
    auto const expected = velmora_fuzz::decodeStrictUtf8(text);
    if (count == 0 ? expected.has_value() : expected != std::u16string(units.data(), units.data() + count)) {
        velmora_fuzz::mismatch("decodeUtf8 differs from strict UTF-8");
    }
    return 0;
}
