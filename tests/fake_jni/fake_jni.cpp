// FakeJvm itself: its envs, references, counters, switches and test helpers.
#include "fake_jni.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "jvm_state.h"

namespace velmora_fake_jni {
namespace {

// References look like aligned pointers, and no real one lives this low.
constexpr uintptr_t kFirstReference = 0x1000;
constexpr uintptr_t kReferenceStep = 0x10;

constexpr std::string_view kFunctionNames[] = {
#define VELMORA_FAKE_JNI_NAME(name) #name,
    VELMORA_FAKE_JNI_FUNCTIONS(VELMORA_FAKE_JNI_NAME)
#undef VELMORA_FAKE_JNI_NAME
};

size_t indexOf(Fn fn) { return static_cast<size_t>(fn); }

// The functions JNI permits while an exception is pending.
bool allowedWithPendingException(Fn fn) {
    switch (fn) {
        case Fn::ExceptionOccurred:
        case Fn::ExceptionClear:
        case Fn::ExceptionCheck:
        case Fn::ReleaseStringChars:
        case Fn::ReleaseStringUTFChars:
        case Fn::DeleteLocalRef:
        case Fn::DeleteGlobalRef:
        case Fn::PushLocalFrame:
        case Fn::PopLocalFrame:
            return true;
        default:
            return false;
    }
}

bool consumeSwitch(FailureSwitch& failureSwitch) {
    if (failureSwitch.callsUntilFailure == 0) {
        return false;
    }
    if (failureSwitch.callsUntilFailure > 1) {
        --failureSwitch.callsUntilFailure;
        return false;
    }
    if (!failureSwitch.staysFailing) {
        failureSwitch.callsUntilFailure = 0;
    }
    return true;
}

void arm(FakeJvm::State& state, Fn fn, int n, bool staysFailing) {
    if (n < 1) {
        reportMisuse("a failure switch counts calls from 1");
        return;
    }
    std::lock_guard const lock(state.mutex);
    state.switches[indexOf(fn)] = FailureSwitch{n, staysFailing};
}

}  // namespace

std::string_view nameOf(Fn fn) { return kFunctionNames[indexOf(fn)]; }

void reportMisuse(std::string_view message) { ADD_FAILURE() << "fake JNI: " << message; }

FakeJvm::State::State() : nextReference(kFirstReference) {
    installUnimplementedEntries(table);
    installReferenceFunctions(table);
    installStringFunctions(table);
    installArrayFunctions(table);
}

EnvState& FakeJvm::State::envOfCallingThread() {
    auto& slot = envs[std::this_thread::get_id()];
    if (!slot) {
        slot = std::make_unique<EnvState>();
        slot->handle.env.functions = &table;
        slot->handle.state = slot.get();
        slot->jvm = this;
        slot->thread = std::this_thread::get_id();
    }
    return *slot;
}

jobject FakeJvm::State::newLocal(EnvState& env, std::shared_ptr<Object> object) {
    uintptr_t const id = nextReference;
    nextReference += kReferenceStep;
    references.emplace(id, Reference{std::move(object), &env, env.frameDepth});
    ++liveLocals;
    localHighWater = std::max(localHighWater, liveLocals);
    return reinterpret_cast<jobject>(id);
}

jobject FakeJvm::State::newGlobal(std::shared_ptr<Object> object) {
    uintptr_t const id = nextReference;
    nextReference += kReferenceStep;
    references.emplace(id, Reference{std::move(object), nullptr, 0});
    ++liveGlobals;
    return reinterpret_cast<jobject>(id);
}

std::shared_ptr<Object> FakeJvm::State::resolve(EnvState const& env, jobject reference, std::string_view function) {
    if (reference == nullptr) {
        return nullptr;
    }
    auto const id = reinterpret_cast<uintptr_t>(reference);
    auto const found = references.find(id);
    if (found == references.end()) {
        bool const wasIssued =
            id >= kFirstReference && id < nextReference && (id - kFirstReference) % kReferenceStep == 0;
        reportMisuse(std::string(function) +
                     (wasIssued ? " was given a deleted reference" : " was given a non-reference"));
        return nullptr;
    }
    if (found->second.owner != nullptr && found->second.owner != &env) {
        reportMisuse(std::string(function) + " was given another thread's local reference");
        return nullptr;
    }
    return found->second.object;
}

std::shared_ptr<Object> FakeJvm::State::resolveAs(EnvState const& env, jobject reference, Object::Kind kind,
                                                  std::string_view function) {
    auto object = resolve(env, reference, function);
    if (object == nullptr) {
        if (reference == nullptr) {
            reportMisuse(std::string(function) + " was given null");
        }
        return nullptr;
    }
    if (object->kind != kind) {
        reportMisuse(std::string(function) + " was given an object of the wrong kind: " + classNameOf(*object));
        return nullptr;
    }
    return object;
}

void FakeJvm::State::deleteLocal(EnvState const& env, jobject reference, std::string_view function) {
    if (reference == nullptr || resolve(env, reference, function) == nullptr) {
        return;
    }
    auto const found = references.find(reinterpret_cast<uintptr_t>(reference));
    if (found->second.owner == nullptr) {
        reportMisuse(std::string(function) + " was given a global reference");
        return;
    }
    references.erase(found);
    --liveLocals;
}

void FakeJvm::State::deleteGlobal(jobject reference, std::string_view function) {
    if (reference == nullptr) {
        return;
    }
    auto const found = references.find(reinterpret_cast<uintptr_t>(reference));
    if (found == references.end() || found->second.owner != nullptr) {
        reportMisuse(std::string(function) + " was given something other than a live global reference");
        return;
    }
    references.erase(found);
    --liveGlobals;
}

void FakeJvm::State::popFrame(EnvState const& env) {
    for (auto at = references.begin(); at != references.end();) {
        if (at->second.owner == &env && at->second.frame == env.frameDepth) {
            at = references.erase(at);
            --liveLocals;
        } else {
            ++at;
        }
    }
}

std::shared_ptr<Object> FakeJvm::State::classNamed(std::string_view name) {
    auto found = classes.find(name);
    if (found == classes.end()) {
        auto made = std::make_shared<Object>(Object{Object::Kind::Class, {}, std::string(name), nullptr, {}});
        found = classes.emplace(std::string(name), std::move(made)).first;
    }
    return found->second;
}

std::string FakeJvm::State::classNameOf(Object const& object) const {
    switch (object.kind) {
        case Object::Kind::String:
            return "java/lang/String";
        case Object::Kind::Class:
            return "java/lang/Class";
        case Object::Kind::ObjectArray:
            return "[L" + object.elementClass->className + ";";
        case Object::Kind::Throwable:
            return object.className;
    }
    return {};
}

void FakeJvm::State::raise(EnvState& env, std::string_view exceptionClass) {
    env.pendingException =
        std::make_shared<Object>(Object{Object::Kind::Throwable, {}, std::string(exceptionClass), nullptr, {}});
}

Call::Call(JNIEnv* env, Fn fn) : env_(*reinterpret_cast<EnvHandle*>(env)->state), fn_(fn), lock_(env_.jvm->mutex) {
    auto& jvm = *env_.jvm;
    ++jvm.callCounts[indexOf(fn)];
    if (env_.thread != std::this_thread::get_id()) {
        reportMisuse(std::string(function()) + " was called with another thread's JNIEnv");
    }
    if (env_.pendingException != nullptr && !allowedWithPendingException(fn)) {
        reportMisuse(std::string(function()) + " was called with " + env_.pendingException->className + " pending");
    }
    failing_ = consumeSwitch(jvm.switches[indexOf(fn)]);
}

FakeJvm::FakeJvm() : state_(std::make_unique<State>()) {}

FakeJvm::~FakeJvm() = default;

JNIEnv* FakeJvm::env() {
    std::lock_guard const lock(state_->mutex);
    return &state_->envOfCallingThread().handle.env;
}

void FakeJvm::failNext(Fn fn) { arm(*state_, fn, 1, false); }

void FakeJvm::failNth(Fn fn, int n) { arm(*state_, fn, n, false); }

void FakeJvm::failFrom(Fn fn, int n) { arm(*state_, fn, n, true); }

void FakeJvm::clearFailures() {
    std::lock_guard const lock(state_->mutex);
    state_->switches.fill(FailureSwitch{});
}

int FakeJvm::calls(Fn fn) const {
    std::lock_guard const lock(state_->mutex);
    return state_->callCounts[indexOf(fn)];
}

int FakeJvm::totalCalls() const {
    std::lock_guard const lock(state_->mutex);
    int total = 0;
    for (int const count : state_->callCounts) {
        total += count;
    }
    return total;
}

void FakeJvm::resetCalls() {
    std::lock_guard const lock(state_->mutex);
    state_->callCounts.fill(0);
}

int FakeJvm::liveLocalRefs() const {
    std::lock_guard const lock(state_->mutex);
    return state_->liveLocals;
}

int FakeJvm::localRefHighWater() const {
    std::lock_guard const lock(state_->mutex);
    return state_->localHighWater;
}

void FakeJvm::resetLocalRefHighWater() {
    std::lock_guard const lock(state_->mutex);
    state_->localHighWater = state_->liveLocals;
}

int FakeJvm::liveGlobalRefs() const {
    std::lock_guard const lock(state_->mutex);
    return state_->liveGlobals;
}

int FakeJvm::heldStringBuffers() const {
    std::lock_guard const lock(state_->mutex);
    return static_cast<int>(state_->heldUtf.size() + state_->heldChars.size());
}

jstring FakeJvm::newString(std::u16string_view chars) {
    std::lock_guard const lock(state_->mutex);
    auto made = std::make_shared<Object>(Object{Object::Kind::String, std::u16string(chars), {}, nullptr, {}});
    return static_cast<jstring>(state_->newLocal(state_->envOfCallingThread(), std::move(made)));
}

std::u16string FakeJvm::readString(jstring text) {
    std::lock_guard const lock(state_->mutex);
    auto const object = state_->resolveAs(state_->envOfCallingThread(), text, Object::Kind::String, "readString");
    return object == nullptr ? std::u16string() : object->chars;
}

std::vector<std::optional<std::u16string>> FakeJvm::readStringArray(jobjectArray array) {
    std::lock_guard const lock(state_->mutex);
    auto const object =
        state_->resolveAs(state_->envOfCallingThread(), array, Object::Kind::ObjectArray, "readStringArray");
    std::vector<std::optional<std::u16string>> texts;
    if (object == nullptr) {
        return texts;
    }
    for (auto const& element : object->elements) {
        if (element == nullptr) {
            texts.emplace_back(std::nullopt);
        } else if (element->kind != Object::Kind::String) {
            reportMisuse("readStringArray found a " + state_->classNameOf(*element) + " element");
            texts.emplace_back(std::nullopt);
        } else {
            texts.emplace_back(element->chars);
        }
    }
    return texts;
}

std::optional<std::string> FakeJvm::pendingException() const {
    std::lock_guard const lock(state_->mutex);
    auto const& pending = state_->envOfCallingThread().pendingException;
    if (pending == nullptr) {
        return std::nullopt;
    }
    return pending->className;
}

void FakeJvm::clearPendingException() {
    std::lock_guard const lock(state_->mutex);
    state_->envOfCallingThread().pendingException.reset();
}

}  // namespace velmora_fake_jni
