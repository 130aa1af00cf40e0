// UTF-8 and the virtual machine's modified UTF-8 as plain bytes: the checks,
// the decoding into UTF-16 units and the rewrite between the two forms that
// the string conversions are made of, with no JNIEnv, so each can be tested
// and fuzzed alone.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace velmora_discord {

// A word of ASCII widened at the last byte writes this many units past the end.
inline constexpr size_t kUnitsPastTheEnd = sizeof(uint64_t) - 1;

// The decoding is here whole, and always inlined: it runs for every text the
// game is handed, and a call out of the conversion costs a short text
// measurably.
namespace utf8_detail {

inline bool isContinuation(unsigned char byte) { return (byte & 0xC0U) == 0x80U; }

inline constexpr uint64_t kHighBits = 0x8080808080808080ULL;
inline constexpr uint64_t kLowSevenBits = 0x7F7F7F7F7F7F7F7FULL;

inline uint64_t loadWord(unsigned char const* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// A sequence's bytes as one value, its lead the lowest, so that all its
// continuation bytes are tested in one branch.
inline uint32_t loadFourBytes(unsigned char const* bytes) {
    static_assert(std::endian::native == std::endian::little, "the first byte is the lowest");
    uint32_t sequence;
    std::memcpy(&sequence, bytes, sizeof sequence);
    return sequence;
}

// The top bit of every byte of the word that is 01..7F. Adding 7F sets a
// byte's top bit exactly when the byte is at least 01; a carry into the next
// byte only comes out of a byte of 81 or more, which fails by itself.
inline uint64_t plainAsciiBits(uint64_t word) { return (word + kLowSevenBits) & ~word & kHighBits; }

// Sixteen bytes as one value, in a vector register where the target has them.
using Bytes16 = signed char __attribute__((vector_size(16)));

// Whether all 64 bytes are 01..7F, that is positive as signed bytes.
inline bool isPlainAsciiBlock(unsigned char const* bytes) {
    Bytes16 lanes[4];
    std::memcpy(lanes, bytes, sizeof lanes);
    Bytes16 const zero = {};
    Bytes16 const positive = (lanes[0] > zero) & (lanes[1] > zero) & (lanes[2] > zero) & (lanes[3] > zero);
    uint64_t halves[2];
    std::memcpy(halves, &positive, sizeof halves);
    return (halves[0] & halves[1]) == ~uint64_t{0};
}

}  // namespace utf8_detail

// How many bytes at the start are ASCII without a zero byte, which
// NewStringUTF takes as they are.
[[gnu::always_inline]] inline size_t plainAsciiPrefix(unsigned char const* bytes, size_t size) {
    using namespace utf8_detail;
    constexpr size_t kBlock = 64;
    size_t at = 0;
    // Long ASCII text costs one branch per 64 bytes.
    while (size - at >= kBlock && isPlainAsciiBlock(bytes + at)) {
        at += kBlock;
    }
    while (size - at >= sizeof(uint64_t) && plainAsciiBits(loadWord(bytes + at)) == kHighBits) {
        at += sizeof(uint64_t);
    }
    while (at < size && bytes[at] != 0 && bytes[at] < 0x80U) {
        ++at;
    }
    return at;
}

namespace utf8_detail {

inline unsigned continuationBits(unsigned char byte) { return byte & 0x3FU; }

using UnsignedBytes16 = unsigned char __attribute__((vector_size(16)));
using Words2 = uint64_t __attribute__((vector_size(16)));

// Writes the eight bytes of the word as eight units; answers how many of
// them, from the first, are ASCII, which are the ones that hold. The rest are
// written over by what is decoded next.
inline size_t widenAsciiRun(uint64_t word, uint16_t* units) {
    static_assert(std::endian::native == std::endian::little, "the first byte is the lowest");
    auto const narrow = std::bit_cast<UnsignedBytes16>(Words2{word, 0});
    // Each byte followed by a zero byte: the byte as a unit. One interleave.
    UnsignedBytes16 const wide =
        __builtin_shufflevector(narrow, UnsignedBytes16{}, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    std::memcpy(units, &wide, sizeof wide);
    uint64_t const nonAscii = word & kHighBits;
    return nonAscii == 0 ? sizeof word : static_cast<size_t>(std::countr_zero(nonAscii)) / 8;
}

// The ASCII run at bytes[at], widened into units: a word at a time, one load
// and one widening however short the run is. Near the end of a text of a
// word or more, its last word is moved down so that bytes[at] comes first;
// the zero bytes moved in would count as ASCII, so the run stops at the end.
inline size_t asciiRunAt(unsigned char const* bytes, size_t size, size_t at, uint16_t* units) {
    size_t const left = size - at;
    if (left >= sizeof(uint64_t)) {
        return widenAsciiRun(loadWord(bytes + at), units);
    }
    if (size >= sizeof(uint64_t)) {
        uint64_t const lastWord = loadWord(bytes + size - sizeof(uint64_t)) >> (8 * (sizeof(uint64_t) - left));
        return std::min(left, widenAsciiRun(lastWord, units));
    }
    units[0] = bytes[at];
    return 1;
}

}  // namespace utf8_detail

// Decodes bytes[at..size), which a zero byte follows in memory, into
// units[at..), checking each sequence as it goes; the units before at are
// already there, one per byte. Answers the count of units, or 0 at the first
// ill-formed sequence (at < size, so a well-formed rest always yields at
// least one unit). Units never outrun bytes; units has room for
// size + kUnitsPastTheEnd of them.
[[gnu::always_inline]] inline size_t decodeUtf8(unsigned char const* bytes, size_t size, size_t at, uint16_t* units) {
    using namespace utf8_detail;
    size_t count = at;
    while (at < size) {
        unsigned char lead = bytes[at];
        // A lone ASCII byte, as between CJK words or emoji, costs one store
        // and leads straight to the sequence after it; a longer run goes on
        // a word at a time.
        if (lead < 0x80U) {
            units[count++] = lead;
            if (++at == size) {
                break;
            }
            lead = bytes[at];
            if (lead < 0x80U) {
                size_t const run = asciiRunAt(bytes, size, at, units + count);
                count += run;
                at += run;
                continue;
            }
        }
        // Each sequence is checked as it is decoded: a missing continuation
        // byte, an overlong form, a surrogate or a code point beyond
        // U+10FFFF ends the decoding.
        size_t const remaining = size - at;
        if (lead < 0xE0U) {
            if (lead < 0xC2U || remaining < 2 || !isContinuation(bytes[at + 1])) {
                return 0;
            }
            units[count++] = static_cast<uint16_t>(((lead & 0x1FU) << 6) | continuationBits(bytes[at + 1]));
            at += 2;
        } else if (lead < 0xF0U) {
            if (remaining < 3) {
                return 0;
            }
            // The fourth byte may be the zero after the text; it is not used.
            uint32_t const sequence = loadFourBytes(bytes + at);
            if ((sequence & 0xC0C000U) != 0x808000U) {
                return 0;
            }
            uint32_t const codePoint =
                ((sequence & 0x0FU) << 12) | ((sequence & 0x3F00U) >> 2) | ((sequence >> 16) & 0x3FU);
            if (codePoint < 0x800U || (codePoint & 0xF800U) == 0xD800U) {
                return 0;
            }
            units[count++] = static_cast<uint16_t>(codePoint);
            at += 3;
        } else {
            if (remaining < 4) {
                return 0;
            }
            uint32_t const sequence = loadFourBytes(bytes + at);
            if ((sequence & 0xC0C0C000U) != 0x80808000U) {
                return 0;
            }
            // Four bits of the lead, so that one from F5 on lands beyond U+10FFFF.
            uint32_t const codePoint = ((sequence & 0x0FU) << 18) | ((sequence & 0x3F00U) << 4) |
                                       ((sequence >> 10) & 0xFC0U) | ((sequence >> 24) & 0x3FU);
            if (codePoint - 0x10000U > 0x10FFFFU - 0x10000U) {
                return 0;
            }
            // Both units in one store, the high surrogate first: the lower half.
            uint32_t const pair = (0xD7C0U + (codePoint >> 10)) | ((0xDC00U | (codePoint & 0x3FFU)) << 16);
            std::memcpy(units + count, &pair, sizeof pair);
            count += 2;
            at += 4;
        }
    }
    return count;
}

// The zero bytes the rewrite below needs after the text: it scans in lanes of this many.
inline constexpr size_t kZeroPadding = 16;

struct Rewritten {
    size_t modifiedSize;  // where the zero byte ending the text was
    size_t size;          // of the UTF-8 now at the start
};

// Rewrites the virtual machine's modified UTF-8, which ends at its first zero
// byte and is followed by at least kZeroPadding - 1 more, in place as UTF-8:
// U+0000 as one zero byte, a surrogate pair as its four-byte form, a lone
// surrogate as U+FFFD. A form the virtual machine never makes is kept as it is.
Rewritten modifiedToStandardUtf8(unsigned char* bytes);

// Whether bytes, up to their first zero byte, are modified UTF-8 that
// NewStringUTF is defined for.
bool isModifiedUtf8(std::string_view bytes);

}  // namespace velmora_discord
