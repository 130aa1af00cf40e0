#include "bridge/base/utf8.h"

#include <cstring>

namespace velmora_discord {
namespace {

using utf8_detail::Bytes16;
using utf8_detail::continuationBits;
using utf8_detail::isContinuation;

static_assert(kZeroPadding == sizeof(Bytes16), "the scan reads a lane past the stop");
constexpr size_t kLaneBytes = sizeof(Bytes16);

// 0xFF at each byte where the rewrite's scan stops, 0 elsewhere: C0 and ED,
// whose sequences modified UTF-8 and UTF-8 read differently, and the zero
// byte that ends the text.
Bytes16 stopsIn(Bytes16 lane) {
    Bytes16 const zero = {};
    return (lane == zero) | (lane == zero + static_cast<signed char>(0xC0)) |
           (lane == zero + static_cast<signed char>(0xED));
}

// A whole lane at a time, reading past the stop into the zero bytes after the text.
size_t nextStop(unsigned char const* bytes, size_t at) {
    static_assert(std::endian::native == std::endian::little, "the first byte is the lowest");
    for (;; at += kLaneBytes) {
        Bytes16 lane;
        std::memcpy(&lane, bytes + at, sizeof lane);
        Bytes16 const stops = stopsIn(lane);
        uint64_t halves[2];
        std::memcpy(halves, &stops, sizeof halves);
        if (halves[0] != 0) {
            return at + static_cast<size_t>(std::countr_zero(halves[0])) / 8;
        }
        if (halves[1] != 0) {
            return at + 8 + static_cast<size_t>(std::countr_zero(halves[1])) / 8;
        }
    }
}

// The UTF-16 unit of the three-byte form at bytes[0].
uint32_t unitOfThreeBytes(unsigned char const* bytes) {
    return ((bytes[0] & 0x0FU) << 12) | (continuationBits(bytes[1]) << 6) | continuationBits(bytes[2]);
}

constexpr unsigned char kReplacementCharacter[] = {0xEF, 0xBF, 0xBD};  // U+FFFD

// ED A0..BF and a continuation byte: a surrogate half, a low one from B0 on.
bool isSurrogateForm(unsigned char const* bytes) {
    return bytes[0] == 0xEDU && bytes[1] >= 0xA0U && bytes[1] <= 0xBFU && isContinuation(bytes[2]);
}

bool isLowSurrogateForm(unsigned char const* bytes) { return isSurrogateForm(bytes) && bytes[1] >= 0xB0U; }

}  // namespace

// Every rewritten sequence is no longer than the one it replaces, so writing
// never overtakes reading.
Rewritten modifiedToStandardUtf8(unsigned char* bytes) {
    size_t read = nextStop(bytes, 0);
    size_t write = read;
    while (bytes[read] != 0) {
        unsigned char const* const sequence = bytes + read;
        if (sequence[0] == 0xC0U && sequence[1] == 0x80U) {
            bytes[write++] = 0;
            read += 2;
        } else if (isSurrogateForm(sequence)) {
            if (!isLowSurrogateForm(sequence) && isLowSurrogateForm(sequence + 3)) {
                uint32_t const codePoint = 0x10000U + ((unitOfThreeBytes(sequence) - 0xD800U) << 10) +
                                           (unitOfThreeBytes(sequence + 3) - 0xDC00U);
                bytes[write++] = static_cast<unsigned char>(0xF0U | (codePoint >> 18));
                bytes[write++] = static_cast<unsigned char>(0x80U | ((codePoint >> 12) & 0x3FU));
                bytes[write++] = static_cast<unsigned char>(0x80U | ((codePoint >> 6) & 0x3FU));
                bytes[write++] = static_cast<unsigned char>(0x80U | (codePoint & 0x3FU));
                read += 6;
            } else {
                std::memcpy(bytes + write, kReplacementCharacter, sizeof kReplacementCharacter);
                write += sizeof kReplacementCharacter;
                read += 3;
            }
        } else {
            bytes[write++] = sequence[0];  // ED 80..9F: a character below the surrogates
            read += 1;
        }
        size_t const next = nextStop(bytes, read);
        if (write != read) {
            std::memmove(bytes + write, bytes + read, next - read);
        }
        write += next - read;
        read = next;
    }
    return {read, write};
}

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

}  // namespace velmora_discord
