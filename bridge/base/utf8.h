// UTF-8 and the virtual machine's modified UTF-8 as plain bytes: the checks,
// the decoding into UTF-16 units and the rewrite between the two forms that
// the string conversions are made of, with no JNIEnv, so each can be tested
// and fuzzed alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velmora_discord {

// How many bytes at the start are ASCII without a zero byte, which
// NewStringUTF takes as they are.
size_t plainAsciiPrefix(unsigned char const* bytes, size_t size);

// A word of ASCII widened at the last byte writes this many units past the end.
inline constexpr size_t kUnitsPastTheEnd = sizeof(uint64_t) - 1;

// Decodes bytes[at..size), which a zero byte follows in memory, into
// units[at..), checking each sequence as it goes; the units before at are
// already there, one per byte. Answers the count of units, or 0 at the first
// ill-formed sequence (at < size, so a well-formed rest always yields at
// least one unit). Units never outrun bytes; units has room for
// size + kUnitsPastTheEnd of them.
size_t decodeUtf8(unsigned char const* bytes, size_t size, size_t at, uint16_t* units);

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
