// Independent definitions of the byte forms the library decodes and
// encodes, written from the standards' tables rather than from the library's
// code, for the fuzz targets to compare with.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora_fuzz {

// The UTF-16 of well-formed UTF-8 (the Unicode Standard's definition: the
// shortest form of a scalar value, none above U+10FFFF, no surrogates);
// std::nullopt for anything else.
std::optional<std::u16string> decodeStrictUtf8(std::string_view bytes);

// The UTF-16 of the bytes as the JNI's modified UTF-8, which NewStringUTF
// reads up to the first zero byte: one- to three-byte forms only, each unit
// on its own, U+0000 as C0 80 and no other overlong form; std::nullopt when
// the bytes before the first zero are not that.
std::optional<std::u16string> decodeModifiedUtf8(std::string_view bytes);

// The UTF-8 of UTF-16 units: a high surrogate followed by a low one is one
// supplementary character, any other surrogate is U+FFFD (the Unicode
// Standard's "maximal subpart" replacement for a lone surrogate).
std::string encodeUtf8(std::u16string_view units);

// The JNI's modified UTF-8 of UTF-16 units, as GetStringUTFRegion writes it:
// each unit in its own one- to three-byte form, U+0000 as C0 80, no zero byte.
std::string encodeModifiedUtf8(std::u16string_view units);

}  // namespace velmora_fuzz
