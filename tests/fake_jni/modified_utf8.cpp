#include "modified_utf8.h"

#include "fake_jni.h"

namespace velmora_fake_jni {
namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0U) == 0x80U; }

unsigned char byteOf(unsigned value) { return static_cast<unsigned char>(value); }

}  // namespace

std::string modifiedUtf8Of(std::u16string_view chars) {
    std::string bytes;
    bytes.reserve(chars.size() * 3);
    for (char16_t const unit : chars) {
        unsigned const value = unit;
        if (value != 0 && value < 0x80U) {
            bytes.push_back(static_cast<char>(value));
        } else if (value < 0x800U) {
            bytes.push_back(static_cast<char>(byteOf(0xC0U | (value >> 6))));
            bytes.push_back(static_cast<char>(byteOf(0x80U | (value & 0x3FU))));
        } else {
            bytes.push_back(static_cast<char>(byteOf(0xE0U | (value >> 12))));
            bytes.push_back(static_cast<char>(byteOf(0x80U | ((value >> 6) & 0x3FU))));
            bytes.push_back(static_cast<char>(byteOf(0x80U | (value & 0x3FU))));
        }
    }
    return bytes;
}

std::optional<std::u16string> decodeModifiedUtf8(char const* terminated) {
    auto const* bytes = reinterpret_cast<unsigned char const*>(terminated);
    std::u16string chars;
    size_t at = 0;
    while (bytes[at] != 0) {
        unsigned const lead = bytes[at];
        if (lead < 0x80U) {
            chars.push_back(static_cast<char16_t>(lead));
            at += 1;
        } else if ((lead & 0xE0U) == 0xC0U) {
            // A zero byte is no continuation, so a truncated form stops here too.
            unsigned const second = bytes[at + 1];
            bool const overlong = lead < 0xC2U && !(lead == 0xC0U && second == 0x80U);
            if (!isContinuation(bytes[at + 1]) || overlong) {
                return std::nullopt;
            }
            chars.push_back(static_cast<char16_t>(((lead & 0x1FU) << 6) | (second & 0x3FU)));
            at += 2;
        } else if ((lead & 0xF0U) == 0xE0U) {
            if (!isContinuation(bytes[at + 1]) || !isContinuation(bytes[at + 2]) ||
                (lead == 0xE0U && bytes[at + 1] < 0xA0U)) {
                return std::nullopt;
            }
            unsigned const second = bytes[at + 1];
            unsigned const third = bytes[at + 2];
            chars.push_back(static_cast<char16_t>(((lead & 0x0FU) << 12) | ((second & 0x3FU) << 6) | (third & 0x3FU)));
            at += 3;
        } else {
            return std::nullopt;
        }
    }
    return chars;
}

}  // namespace velmora_fake_jni
