// A JNIEnv for C++ tests: a real JNI function table over an in-process object
// model whose Java strings hold UTF-16, strict where a JVM with -Xcheck:jni
// would be and stricter where that shows a fault sooner.
//
// Threads: every thread gets its own JNIEnv from FakeJvm::env(), as in a JVM
// (a new thread that gets a finished thread's id gets that thread's env), and
// all of the fake is safe to use from many threads at once. Local references
// belong to the env that made them.
//
// Misuse fails the running test with ADD_FAILURE and carries on with a zero
// result: a reference used on another thread, an env used on a thread not its
// own, a deleted reference, a JNI call with an exception pending (other than
// the few JNI permits then), bytes for NewStringUTF that are not modified
// UTF-8, a release of a buffer not handed out, a region outside its string,
// or any entry of the table the fake does not implement. GetStringUTFRegion
// writes no terminating zero, which JNI does not promise.
//
// Failure switches: any implemented function can be made to fail on the next
// call, on the nth call from now, or on every call from the nth on. A failing
// call is counted, does none of its work and behaves as a JVM's failure of
// that function would:
//   FindClass                         null, NoClassDefFoundError pending
//   NewString, NewStringUTF,
//   NewObjectArray, GetStringChars,
//   GetStringUTFChars, NewLocalRef,
//   GetObjectArrayElement             null, OutOfMemoryError pending
//   PushLocalFrame, EnsureLocalCapacity  JNI_ENOMEM, OutOfMemoryError pending
//   SetObjectArrayElement             stores nothing, ArrayStoreException pending
//   GetStringUTFRegion                writes nothing, StringIndexOutOfBoundsException pending
//   ThrowNew                          JNI_ERR, throws nothing
//   any other function                returns zero / null / JNI_FALSE and does nothing
#pragma once

#include <jni.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora_fake_jni {

// The JNI functions the fake implements.
// Laid out by hand: the formatter would cascade the rows.
// clang-format off
#define VELMORA_FAKE_JNI_FUNCTIONS(X)                                                                           \
    X(GetVersion) X(FindClass) X(ThrowNew) X(ExceptionOccurred) X(ExceptionClear) X(ExceptionCheck)             \
    X(PushLocalFrame) X(PopLocalFrame) X(NewGlobalRef) X(DeleteGlobalRef) X(DeleteLocalRef) X(IsSameObject)     \
    X(NewLocalRef) X(EnsureLocalCapacity) X(GetObjectClass) X(NewString) X(GetStringLength) X(GetStringChars)   \
    X(ReleaseStringChars) X(NewStringUTF) X(GetStringUTFLength) X(GetStringUTFChars) X(ReleaseStringUTFChars)  \
    X(GetArrayLength) X(NewObjectArray) X(GetObjectArrayElement) X(SetObjectArrayElement) X(GetStringUTFRegion)
// clang-format on

enum class Fn {
#define VELMORA_FAKE_JNI_ENUMERATOR(name) name,
    VELMORA_FAKE_JNI_FUNCTIONS(VELMORA_FAKE_JNI_ENUMERATOR)
#undef VELMORA_FAKE_JNI_ENUMERATOR
};

std::string_view nameOf(Fn fn);

class FakeJvm {
public:
    FakeJvm();
    ~FakeJvm();
    FakeJvm(FakeJvm const&) = delete;
    FakeJvm& operator=(FakeJvm const&) = delete;

    // The calling thread's env, made on its first use and kept until the
    // FakeJvm goes.
    JNIEnv* env();

    // Failure switches; n counts from now, 1 being the next call. Arming a
    // function again replaces its switch.
    void failNext(Fn fn);
    void failNth(Fn fn, int n);
    void failFrom(Fn fn, int n);
    void clearFailures();

    // Calls so far, failed ones included; helpers below are not counted.
    int calls(Fn fn) const;
    int totalCalls() const;
    void resetCalls();

    // Local references over all threads: made minus deleted (by
    // DeleteLocalRef or PopLocalFrame), and the most there ever were at once.
    int liveLocalRefs() const;
    int localRefHighWater() const;
    void resetLocalRefHighWater();  // to the current live count
    int liveGlobalRefs() const;
    // Buffers from GetStringUTFChars and GetStringChars not yet released.
    int heldStringBuffers() const;

    // Helpers for tests. A made string is a real local reference of the
    // calling thread's env; reading a reference that is not a live one of the
    // calling thread's env (or a global one) fails the test.
    jstring newString(std::u16string_view chars);
    std::u16string readString(jstring text);
    // Each element's characters; std::nullopt for a null element.
    std::vector<std::optional<std::u16string>> readStringArray(jobjectArray array);
    // Binary name (e.g. "java/lang/OutOfMemoryError") of the calling thread's
    // pending exception, if any.
    std::optional<std::string> pendingException() const;
    void clearPendingException();

    struct State;

private:
    std::unique_ptr<State> state_;
};

// The modified UTF-8 a JVM hands out for these characters: U+0000 as C0 80,
// each UTF-16 unit on its own, so a supplementary character is two 3-byte
// surrogate encodings.
std::string modifiedUtf8Of(std::u16string_view chars);

}  // namespace velmora_fake_jni
