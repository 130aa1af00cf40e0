// Reading the JVM's modified UTF-8 (modifiedUtf8Of in fake_jni.h writes it).
#pragma once

#include <optional>
#include <string>

namespace velmora_fake_jni {

// Decodes the bytes before the terminating zero; std::nullopt unless they are
// modified UTF-8 exactly (no 4-byte forms, no overlong form but C0 80, no lone
// or missing continuation byte).
std::optional<std::u16string> decodeModifiedUtf8(char const* terminated);

}  // namespace velmora_fake_jni
