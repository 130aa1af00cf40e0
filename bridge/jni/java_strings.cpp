#include "bridge/jni/java_strings.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <type_traits>

#include "bridge/base/platform.h"
#include "bridge/base/utf8.h"

namespace velmora_discord {
namespace {

static_assert(std::is_same_v<jchar, uint16_t>, "the decoder writes Java's UTF-16 units");

constexpr char kInvalidUnicode[] = "[invalid Unicode]";

// Texts up to this long (in bytes of UTF-8 going to Java, in UTF-16 units
// coming from it) convert on the stack, which covers the names, statuses and
// secrets the library converts: for a short text a heap allocation costs
// about as much as the rest of the conversion.
constexpr size_t kLongestTextOnTheStack = 1024;

// text[0..asciiPrefix) is ASCII; the rest holds something else; a zero byte
// follows it in memory.
jstring decodedToJava(JNIEnv* env, std::string_view text, size_t asciiPrefix) {
    if (text.size() > static_cast<size_t>(std::numeric_limits<jsize>::max())) {
        throw std::length_error("text too long for a Java string");
    }
    // No well-formed sequence yields more units than bytes, so this never grows.
    jchar stackUnits[kLongestTextOnTheStack + kUnitsPastTheEnd];
    std::unique_ptr<jchar[]> heapUnits;
    jchar* units = stackUnits;
    if (text.size() > kLongestTextOnTheStack) {
        heapUnits = std::make_unique_for_overwrite<jchar[]>(text.size() + kUnitsPastTheEnd);
        units = heapUnits.get();
    }
    auto const* bytes = reinterpret_cast<unsigned char const*>(text.data());
    std::copy(bytes, bytes + asciiPrefix, units);
    size_t const count = decodeUtf8(bytes, text.size(), asciiPrefix, units);
    if (count == 0) {
        return env->NewStringUTF(kInvalidUnicode);
    }
    return env->NewString(units, static_cast<jsize>(count));
}

// Modified UTF-8 takes at most three bytes a UTF-16 unit; GetStringUTFRegion
// writes no more than INT_MAX bytes. The zero bytes after the text let the
// scan read whole lanes.
constexpr size_t kMostBytesPerUnit = 3;
constexpr jsize kLongestConvertible = (std::numeric_limits<jsize>::max() - 1) / 3;

// Room for the modified UTF-8 of a string, zeroed however the conversion
// ends, as the text may be a secret.
class ConversionBuffer {
public:
    explicit ConversionBuffer(size_t capacity) : bytes_(stackBytes_), used_(capacity) {
        if (capacity > sizeof stackBytes_) {
            heapBytes_ = std::make_unique_for_overwrite<char[]>(capacity);
            bytes_ = heapBytes_.get();
        }
    }
    ConversionBuffer(ConversionBuffer const&) = delete;
    ConversionBuffer& operator=(ConversionBuffer const&) = delete;
    ~ConversionBuffer() { wipeBytes(bytes_, used_); }

    char* data() { return bytes_; }
    // Only this many bytes at the start were ever written.
    void used(size_t size) { used_ = size; }

private:
    char stackBytes_[kMostBytesPerUnit * kLongestTextOnTheStack + kZeroPadding];
    std::unique_ptr<char[]> heapBytes_;
    char* bytes_;
    size_t used_;
};

}  // namespace

// GetStringUTFRegion into a buffer of the library's own: the virtual machine
// allocates nothing, so no copy of a secret is left in its heap either.
std::string jstrToUtf8(JNIEnv* env, jstring text) {
    if (env == nullptr || text == nullptr) {
        return {};
    }
    jsize const units = env->GetStringLength(text);
    if (units <= 0) {
        return {};
    }
    if (units > kLongestConvertible) {
        throw std::length_error("text too long to convert");
    }
    size_t const unitCount = static_cast<size_t>(units);
    size_t const capacity = kMostBytesPerUnit * unitCount + kZeroPadding;
    ConversionBuffer buffer(capacity);
    auto* const bytes = reinterpret_cast<unsigned char*>(buffer.data());
    // Modified UTF-8 has no zero byte and at least one byte a unit, so the
    // first zero ends it, even where the virtual machine writes no zero of its
    // own. A first byte still zero means the region failed: it throws before
    // it writes, and this tells it apart without another JNI call.
    bytes[0] = 0;
    std::memset(bytes + unitCount, 0, capacity - unitCount);
    env->GetStringUTFRegion(text, 0, units, buffer.data());
    if (bytes[0] == 0) {
        throw JavaExceptionPending{};
    }
    Rewritten const rewritten = modifiedToStandardUtf8(bytes);
    buffer.used(rewritten.modifiedSize);
    return std::string(buffer.data(), rewritten.size);
}

// The zero byte after the text lets ASCII text go to NewStringUTF without a copy.
jstring terminatedUtf8ToJava(JNIEnv* env, std::string_view text) {
    if (text.empty()) {
        return env->NewStringUTF("");
    }
    size_t const asciiPrefix = plainAsciiPrefix(reinterpret_cast<unsigned char const*>(text.data()), text.size());
    if (asciiPrefix == text.size()) {
        return env->NewStringUTF(text.data());
    }
    // The virtual machine makes a string from UTF-16 units several times
    // faster than it parses anything but ASCII in (modified) UTF-8, so all
    // other text is decoded here, checked on the way.
    return decodedToJava(env, text, asciiPrefix);
}

jstring toJavaUtf16(JNIEnv* env, std::string const& utf8) { return terminatedUtf8ToJava(env, utf8); }

jstring sdkBytesToJava(JNIEnv* env, std::string const& bytes) {
    std::string_view const text(bytes.c_str());  // up to the first zero byte
    if (isModifiedUtf8(text)) {
        return env->NewStringUTF(text.data());
    }
    return terminatedUtf8ToJava(env, text);
}

}  // namespace velmora_discord
