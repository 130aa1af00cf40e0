// The rewrite behind jstrToUtf8, with no JNIEnv: the input's byte pairs are
// the units of a Java string (little-endian, an odd last byte dropped); the
// virtual machine's modified UTF-8 of them, rewritten in place, must be the
// standard's UTF-8 of the same units.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bridge/base/utf8.h"
#include "finding.h"
#include "reference_utf8.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    std::u16string units;
    for (size_t at = 0; at + 1 < size; at += 2) {
        units.push_back(static_cast<char16_t>(data[at] | (data[at + 1] << 8)));
    }
    std::string const modified = velmora_fuzz::encodeModifiedUtf8(units);
    std::vector<unsigned char> buffer(modified.begin(), modified.end());
    buffer.resize(modified.size() + velmora_discord::kZeroPadding);
    velmora_discord::Rewritten const rewritten = velmora_discord::modifiedToStandardUtf8(buffer.data());
    if (rewritten.modifiedSize != modified.size() || rewritten.size > rewritten.modifiedSize) {
        velmora_fuzz::mismatch("the rewrite lost the end of the modified UTF-8, or grew it");
    }
    if (std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(rewritten.size)) !=
        velmora_fuzz::encodeUtf8(units)) {
        velmora_fuzz::mismatch("the rewrite differs from the UTF-8 of the units");
    }
    return 0;
}
