// The fake's object model and bookkeeping, shared by the files that
// implement its JNI functions. Everything here is guarded by State::mutex.
#pragma once

#include <jni.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "fake_jni.h"

namespace velmora_fake_jni {

struct Object {
    enum class Kind { String, Class, ObjectArray, Throwable };
    Kind kind;
    std::u16string chars;                           // String
    std::string className;                          // Class: the class's name; Throwable: its class
    std::shared_ptr<Object> elementClass;           // ObjectArray
    std::vector<std::shared_ptr<Object>> elements;  // ObjectArray
};

struct EnvState;

// What a JNIEnv* points at; JNIEnv comes first so the pointer converts back.
struct EnvHandle {
    JNIEnv env;
    EnvState* state;
};

struct EnvState {
    EnvHandle handle;
    FakeJvm::State* jvm;
    std::thread::id thread;
    std::shared_ptr<Object> pendingException;
    int frameDepth = 0;  // PushLocalFrame calls not yet popped
};

struct Reference {
    std::shared_ptr<Object> object;
    EnvState* owner;  // null for a global reference
    int frame;
};

template <class Unit>
struct HeldBuffer {
    std::unique_ptr<Unit[]> units;
    jobject source;
};

struct FailureSwitch {
    int callsUntilFailure = 0;  // 0: disarmed
    bool staysFailing = false;
};

constexpr size_t kFunctionCount = 0
#define VELMORA_FAKE_JNI_COUNT(name) +1
    VELMORA_FAKE_JNI_FUNCTIONS(VELMORA_FAKE_JNI_COUNT)
#undef VELMORA_FAKE_JNI_COUNT
    ;

struct FakeJvm::State {
    State();

    mutable std::mutex mutex;
    JNINativeInterface_ table{};
    std::map<std::thread::id, std::unique_ptr<EnvState>> envs;

    // References are numbers that are never reused, so a deleted one is told
    // apart from a live one for good.
    std::unordered_map<uintptr_t, Reference> references;
    uintptr_t nextReference;
    int liveLocals = 0;
    int localHighWater = 0;
    int liveGlobals = 0;

    std::map<std::string, std::shared_ptr<Object>, std::less<>> classes;
    std::unordered_map<char const*, HeldBuffer<char>> heldUtf;
    std::unordered_map<jchar const*, HeldBuffer<jchar>> heldChars;

    std::array<int, kFunctionCount> callCounts{};
    std::array<FailureSwitch, kFunctionCount> switches{};

    EnvState& envOfCallingThread();
    jobject newLocal(EnvState& env, std::shared_ptr<Object> object);
    jobject newGlobal(std::shared_ptr<Object> object);
    // The object behind a reference the env may use; null for null. An
    // unusable reference fails the test and reads as null.
    std::shared_ptr<Object> resolve(EnvState const& env, jobject reference, std::string_view function);
    // As resolve, but the object must exist and be of this kind.
    std::shared_ptr<Object> resolveAs(EnvState const& env, jobject reference, Object::Kind kind,
                                      std::string_view function);
    void deleteLocal(EnvState const& env, jobject reference, std::string_view function);
    void deleteGlobal(jobject reference, std::string_view function);
    void popFrame(EnvState const& env);
    std::shared_ptr<Object> classNamed(std::string_view name);
    std::string classNameOf(Object const& object) const;
    void raise(EnvState& env, std::string_view exceptionClass);
};

// Fails the running test (or the next one) with a message about the fake.
void reportMisuse(std::string_view message);

// One JNI call: takes the lock, counts the call, checks the calling thread and
// the pending-exception rule, and consumes the function's failure switch.
class Call {
public:
    Call(JNIEnv* env, Fn fn);
    Call(Call const&) = delete;
    Call& operator=(Call const&) = delete;

    bool failing() const { return failing_; }
    FakeJvm::State& jvm() const { return *env_.jvm; }
    EnvState& env() const { return env_; }
    std::string_view function() const { return nameOf(fn_); }

private:
    EnvState& env_;
    Fn fn_;
    std::unique_lock<std::mutex> lock_;
    bool failing_ = false;
};

void installReferenceFunctions(JNINativeInterface_& table);
void installStringFunctions(JNINativeInterface_& table);
void installArrayFunctions(JNINativeInterface_& table);
void installUnimplementedEntries(JNINativeInterface_& table);

}  // namespace velmora_fake_jni
