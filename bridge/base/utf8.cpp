#include "bridge/base/utf8.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace velmora_discord {
namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0U) == 0x80U; }

constexpr uint64_t kHighBits = 0x8080808080808080ULL;
constexpr uint64_t kLowSevenBits = 0x7F7F7F7F7F7F7F7FULL;

uint64_t loadWord(unsigned char const* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// A sequence's bytes as one value, its lead the lowest, so that all its
// continuation bytes are tested in one branch.
uint32_t loadFourBytes(unsigned char const* bytes) {
    static_assert(std::endian::native == std::endian::little, "the first byte is the lowest");
    uint32_t sequence;
    std::memcpy(&sequence, bytes, sizeof sequence);
    return sequence;
}

// The top bit of every byte of the word that is 01..7F. Adding 7F sets a
// byte's top bit exactly when the byte is at least 01; a carry into the next
// byte only comes out of a byte of 81 or more, which fails by itself.
uint64_t plainAsciiBits(uint64_t word) { return (word + kLowSevenBits) & ~word & kHighBits; }

// Sixteen bytes as one value, in a vector register where the target has them.
using Bytes16 = signed char __attribute__((vector_size(16)));

// Whether all 64 bytes are 01..7F, that is positive as signed bytes.
bool isPlainAsciiBlock(unsigned char const* bytes) {
    Bytes16 lanes[4];
    std::memcpy(lanes, bytes, sizeof lanes);
    Bytes16 const zero = {};
    Bytes16 const positive = (lanes[0] > zero) & (lanes[1] > zero) & (lanes[2] > zero) & (lanes[3] > zero);
    uint64_t halves[2];
    std::memcpy(halves, &positive, sizeof halves);
    return (halves[0] & halves[1]) == ~uint64_t{0};
}

}  // namespace

size_t plainAsciiPrefix(unsigned char const* bytes, size_t size) {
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

namespace {

unsigned continuationBits(unsigned char byte) { return byte & 0x3FU; }

using UnsignedBytes16 = unsigned char __attribute__((vector_size(16)));
using Words2 = uint64_t __attribute__((vector_size(16)));

// Writes the eight bytes of the word as eight units; answers how many of
// them, from the first, are ASCII, which are the ones that hold. The rest are
// written over by what is decoded next.
size_t widenAsciiRun(uint64_t word, uint16_t* units) {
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
size_t asciiRunAt(unsigned char const* bytes, size_t size, size_t at, uint16_t* units) {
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

}  // namespace

size_t decodeUtf8(unsigned char const* bytes, size_t size, size_t at, uint16_t* units) {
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

namespace {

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
