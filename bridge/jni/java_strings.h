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

// A Java string from SDK bytes meant for NewStringUTF: handed over as they are
// when they are modified UTF-8 up to the first zero byte, decoded as strict
// UTF-8 otherwise. Bytes after a zero byte never reach Java.
jstring sdkBytesToJava(JNIEnv* env, std::string const& bytes);

}  // namespace velmora_discord
