// Conversions between Java strings and the library's byte strings.
#pragma once

#include <jni.h>

#include <string>
#include <string_view>

namespace velmora_discord {

// Thrown when the virtual machine failed to hand over a string's characters
// and left its exception pending: the native that catches it must make no
// further JNI call and return at once, leaving the exception to Java. Not a
// std::exception, so nothing describes it as the library's own failure.
struct JavaExceptionPending {};

// The well-formed UTF-8 of a Java string: a surrogate pair as its four-byte
// sequence, a lone surrogate as U+FFFD, U+0000 as a zero byte. Empty for a
// null environment or a null string; throws JavaExceptionPending when the
// virtual machine fails.
std::string jstrToUtf8(JNIEnv* env, jstring text);

// A new Java string from strict UTF-8; the whole result is "[invalid Unicode]"
// for ill-formed input. Null only when the virtual machine fails to make it.
jstring toJavaUtf16(JNIEnv* env, std::string const& utf8);

// toJavaUtf16 of text that is followed by a zero byte in memory.
jstring terminatedUtf8ToJava(JNIEnv* env, std::string_view text);

// Whether bytes, up to their first zero byte, are modified UTF-8 that
// NewStringUTF is defined for.
bool isModifiedUtf8(std::string_view bytes);

// A Java string from SDK bytes meant for NewStringUTF: handed over as they are
// when they are modified UTF-8 up to the first zero byte, decoded as strict
// UTF-8 otherwise. Bytes after a zero byte never reach Java.
jstring sdkBytesToJava(JNIEnv* env, std::string const& bytes);

// Overwrites every byte of the string's buffer with zero, up to its capacity,
// in a way the optimiser cannot drop: a shorter text, a clear or a move out
// leaves a secret's bytes in the inline (small-string) or kept heap buffer
// past the length. The length stays.
void wipe(std::string& secret) noexcept;

// Wipes a secret when the scope ends, on every path.
class WipeOnExit {
public:
    explicit WipeOnExit(std::string& secret) noexcept : secret_(secret) {}
    WipeOnExit(WipeOnExit const&) = delete;
    WipeOnExit& operator=(WipeOnExit const&) = delete;
    ~WipeOnExit() { wipe(secret_); }

private:
    std::string& secret_;
};

}  // namespace velmora_discord
