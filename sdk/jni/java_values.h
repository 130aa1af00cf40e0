// Values between Java and the simulator's control surface: texts as standard
// UTF-8 one way and as bytes the other, with every JNI failure turned into
// the Java exception the native returns with.
#pragma once

#include <jni.h>

#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "velmora_sim.h"

namespace velmora_sim_jni {

// Thrown once a Java exception is pending; the native then just returns.
struct JavaExceptionPending {};

// Deletes a local reference when it goes out of scope, as loops must.
template <class Ref>
class LocalRef {
public:
    LocalRef(JNIEnv* env, Ref ref) : env_(env), ref_(ref) {}
    LocalRef(LocalRef const&) = delete;
    LocalRef& operator=(LocalRef const&) = delete;
    ~LocalRef() {
        if (ref_ != nullptr) {
            env_->DeleteLocalRef(ref_);
        }
    }

    Ref get() const { return ref_; }
    // Hands the reference to Java as a native's result.
    Ref release() { return std::exchange(ref_, nullptr); }

private:
    JNIEnv* env_;
    Ref ref_;
};

void throwIfPending(JNIEnv* env);
[[noreturn]] void throwJava(JNIEnv* env, char const* className, std::string const& message);

// Standard UTF-8: surrogate pairs become one 4-byte form, lone surrogates U+FFFD.
std::string utf8FromJava(JNIEnv* env, jstring text);
// A java.lang.String as standard UTF-8, or a byte[] as it is.
std::string textOrBytes(JNIEnv* env, jobject value);
velmora_sim::Op opNamed(JNIEnv* env, jstring name);

jbyteArray toJavaBytes(JNIEnv* env, std::string_view bytes);
jobjectArray toJavaByteArrays(JNIEnv* env, std::vector<std::string> const& texts);

// Runs a native's body: a C++ exception becomes a RuntimeException, and the
// native returns fallback whenever a Java exception is pending.
template <class Result, class Body>
Result guarded(JNIEnv* env, Result fallback, Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (JavaExceptionPending const&) {
    } catch (std::exception const& error) {
        try {
            throwJava(env, "java/lang/RuntimeException", error.what());
        } catch (JavaExceptionPending const&) {
        }
    } catch (...) {
        try {
            throwJava(env, "java/lang/RuntimeException", "unknown C++ exception");
        } catch (JavaExceptionPending const&) {
        }
    }
    return fallback;
}

template <class Body>
void guarded(JNIEnv* env, Body&& body) noexcept {
    guarded(env, 0, [&] {
        std::forward<Body>(body)();
        return 0;
    });
}

}  // namespace velmora_sim_jni
