#include "bridge/strings.h"

#include <string.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>

namespace velmora_discord {
namespace {

constexpr char kInvalidUnicode[] = "[invalid Unicode]";

// Releases the virtual machine's characters however the copy ends.
class StringUtfChars {
public:
    StringUtfChars(JNIEnv* env, jstring text) : env_(env), text_(text), chars_(env->GetStringUTFChars(text, nullptr)) {}
    StringUtfChars(StringUtfChars const&) = delete;
    StringUtfChars& operator=(StringUtfChars const&) = delete;
    ~StringUtfChars() {
        if (chars_ != nullptr) {
            env_->ReleaseStringUTFChars(text_, chars_);
        }
    }
    char const* get() const { return chars_; }

private:
    JNIEnv* env_;
    jstring text_;
    char const* chars_;
};

bool isContinuation(unsigned char byte) { return (byte & 0xC0U) == 0x80U; }

// Length of the well-formed UTF-8 sequence at bytes[0], or 0 when it is ill-formed.
size_t utf8SequenceLength(unsigned char const* bytes, size_t remaining) {
    unsigned char const lead = bytes[0];
    if (lead < 0x80U) {
        return 1;
    }
    if (lead < 0xC2U) {
        return 0;
    }
    if (lead < 0xE0U) {
        return remaining >= 2 && isContinuation(bytes[1]) ? 2 : 0;
    }
    if (lead < 0xF0U) {
        if (remaining < 3 || !isContinuation(bytes[1]) || !isContinuation(bytes[2])) {
            return 0;
        }
        if ((lead == 0xE0U && bytes[1] < 0xA0U) || (lead == 0xEDU && bytes[1] > 0x9FU)) {
            return 0;
        }
        return 3;
    }
    if (lead < 0xF5U) {
        if (remaining < 4 || !isContinuation(bytes[1]) || !isContinuation(bytes[2]) || !isContinuation(bytes[3])) {
            return 0;
        }
        if ((lead == 0xF0U && bytes[1] < 0x90U) || (lead == 0xF4U && bytes[1] > 0x8FU)) {
            return 0;
        }
        return 4;
    }
    return 0;
}

enum class Utf8Shape {
    IllFormed,
    ModifiedUtf8,  // well-formed, no zero byte, no 4-byte sequence: NewStringUTF reads it as is
    NeedsDecoding,
};

// Eight ASCII bytes without a zero among them.
bool isPlainAsciiWord(uint64_t word) {
    constexpr uint64_t highBits = 0x8080808080808080ULL;
    constexpr uint64_t lowBits = 0x0101010101010101ULL;
    bool const hasZeroByte = ((word - lowBits) & ~word & highBits) != 0;
    return (word & highBits) == 0 && !hasZeroByte;
}

Utf8Shape classifyUtf8(std::string_view text) {
    auto const* bytes = reinterpret_cast<unsigned char const*>(text.data());
    size_t const size = text.size();
    Utf8Shape shape = Utf8Shape::ModifiedUtf8;
    size_t at = 0;
    while (at < size) {
        if (size - at >= sizeof(uint64_t)) {
            uint64_t word;
            std::memcpy(&word, bytes + at, sizeof word);
            if (isPlainAsciiWord(word)) {
                at += sizeof word;
                continue;
            }
        }
        size_t const length = utf8SequenceLength(bytes + at, size - at);
        if (length == 0) {
            return Utf8Shape::IllFormed;
        }
        if (length == 4 || bytes[at] == 0) {
            shape = Utf8Shape::NeedsDecoding;
        }
        at += length;
    }
    return shape;
}

unsigned continuationBits(unsigned char byte) { return byte & 0x3FU; }

// Decodes text that classifyUtf8 found well-formed into UTF-16 units.
size_t decodeUtf8(std::string_view text, jchar* units) {
    auto const* bytes = reinterpret_cast<unsigned char const*>(text.data());
    size_t const size = text.size();
    size_t count = 0;
    size_t at = 0;
    while (at < size) {
        unsigned char const lead = bytes[at];
        if (lead < 0x80U) {
            units[count++] = lead;
            at += 1;
        } else if (lead < 0xE0U) {
            units[count++] = static_cast<jchar>(((lead & 0x1FU) << 6) | continuationBits(bytes[at + 1]));
            at += 2;
        } else if (lead < 0xF0U) {
            units[count++] = static_cast<jchar>(((lead & 0x0FU) << 12) | (continuationBits(bytes[at + 1]) << 6) |
                                                continuationBits(bytes[at + 2]));
            at += 3;
        } else {
            uint32_t const codePoint = ((lead & 0x07U) << 18) | (continuationBits(bytes[at + 1]) << 12) |
                                       (continuationBits(bytes[at + 2]) << 6) | continuationBits(bytes[at + 3]);
            uint32_t const offset = codePoint - 0x10000U;
            units[count++] = static_cast<jchar>(0xD800U + (offset >> 10));
            units[count++] = static_cast<jchar>(0xDC00U + (offset & 0x3FFU));
            at += 4;
        }
    }
    return count;
}

// text must be followed by a zero byte in memory (std::string guarantees it),
// so the modified UTF-8 path can hand it to NewStringUTF without a copy.
jstring terminatedUtf8ToJava(JNIEnv* env, std::string_view text) {
    if (text.empty()) {
        return env->NewStringUTF("");
    }
    switch (classifyUtf8(text)) {
        case Utf8Shape::IllFormed:
            return env->NewStringUTF(kInvalidUnicode);
        case Utf8Shape::ModifiedUtf8:
            return env->NewStringUTF(text.data());
        case Utf8Shape::NeedsDecoding:
            break;
    }
    if (text.size() > static_cast<size_t>(std::numeric_limits<jsize>::max())) {
        throw std::length_error("text too long for a Java string");
    }
    // No well-formed sequence yields more units than bytes, so this never grows.
    auto const units = std::make_unique_for_overwrite<jchar[]>(text.size());
    size_t const count = decodeUtf8(text, units.get());
    return env->NewString(units.get(), static_cast<jsize>(count));
}

}  // namespace

std::string jstrToUtf8(JNIEnv* env, jstring text) {
    if (env == nullptr || text == nullptr) {
        return {};
    }
    StringUtfChars const chars(env, text);
    if (chars.get() == nullptr) {
        return {};
    }
    return std::string(chars.get());
}

jstring toJavaUtf16(JNIEnv* env, std::string const& utf8) { return terminatedUtf8ToJava(env, utf8); }

bool isModifiedUtf8(std::string_view bytes) {
    auto const* data = reinterpret_cast<unsigned char const*>(bytes.data());
    size_t const size = bytes.size();
    size_t at = 0;
    while (at < size && data[at] != 0) {
        unsigned char const lead = data[at];
        size_t const remaining = size - at;
        if (lead < 0x80U) {
            at += 1;
        } else if (lead == 0xC0U) {
            // The one overlong form modified UTF-8 has: U+0000 as C0 80.
            if (remaining < 2 || data[at + 1] != 0x80U) {
                return false;
            }
            at += 2;
        } else if (lead >= 0xC2U && lead < 0xE0U) {
            if (remaining < 2 || !isContinuation(data[at + 1])) {
                return false;
            }
            at += 2;
        } else if (lead >= 0xE0U && lead < 0xF0U) {
            // Surrogate halves are fine: they are how supplementary characters travel.
            if (remaining < 3 || !isContinuation(data[at + 1]) || !isContinuation(data[at + 2]) ||
                (lead == 0xE0U && data[at + 1] < 0xA0U)) {
                return false;
            }
            at += 3;
        } else {
            return false;
        }
    }
    return true;
}

jstring sdkBytesToJava(JNIEnv* env, std::string const& bytes) {
    std::string_view const text(bytes.c_str());  // up to the first zero byte
    if (isModifiedUtf8(text)) {
        return env->NewStringUTF(text.data());
    }
    return terminatedUtf8ToJava(env, text);
}

void wipe(std::string& secret) noexcept { explicit_bzero(secret.data(), secret.size()); }

}  // namespace velmora_discord
