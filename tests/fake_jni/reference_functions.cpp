// The fake's classes, exceptions, local frames and references.
#include "jvm_state.h"

namespace velmora_fake_jni {
namespace {

constexpr char kOutOfMemory[] = "java/lang/OutOfMemoryError";

jint JNICALL getVersion(JNIEnv* env) {
    Call const call(env, Fn::GetVersion);
    return call.failing() ? 0 : JNI_VERSION_10;
}

jclass JNICALL findClass(JNIEnv* env, char const* name) {
    Call const call(env, Fn::FindClass);
    if (call.failing()) {
        call.jvm().raise(call.env(), "java/lang/NoClassDefFoundError");
        return nullptr;
    }
    if (name == nullptr || *name == '\0') {
        reportMisuse("FindClass was given no name");
        return nullptr;
    }
    return static_cast<jclass>(call.jvm().newLocal(call.env(), call.jvm().classNamed(name)));
}

jint JNICALL throwNew(JNIEnv* env, jclass exceptionClass, char const*) {
    Call const call(env, Fn::ThrowNew);
    if (call.failing()) {
        return JNI_ERR;
    }
    auto const thrown = call.jvm().resolveAs(call.env(), exceptionClass, Object::Kind::Class, call.function());
    if (thrown == nullptr) {
        return JNI_ERR;
    }
    call.jvm().raise(call.env(), thrown->className);
    return JNI_OK;
}

jthrowable JNICALL exceptionOccurred(JNIEnv* env) {
    Call const call(env, Fn::ExceptionOccurred);
    if (call.failing() || call.env().pendingException == nullptr) {
        return nullptr;
    }
    return static_cast<jthrowable>(call.jvm().newLocal(call.env(), call.env().pendingException));
}

void JNICALL exceptionClear(JNIEnv* env) {
    Call const call(env, Fn::ExceptionClear);
    if (!call.failing()) {
        call.env().pendingException.reset();
    }
}

jboolean JNICALL exceptionCheck(JNIEnv* env) {
    Call const call(env, Fn::ExceptionCheck);
    return !call.failing() && call.env().pendingException != nullptr ? JNI_TRUE : JNI_FALSE;
}

jint JNICALL pushLocalFrame(JNIEnv* env, jint capacity) {
    Call const call(env, Fn::PushLocalFrame);
    if (call.failing()) {
        call.jvm().raise(call.env(), kOutOfMemory);
        return JNI_ENOMEM;
    }
    if (capacity < 0) {
        reportMisuse("PushLocalFrame was given a negative capacity");
        return JNI_ERR;
    }
    ++call.env().frameDepth;
    return JNI_OK;
}

jobject JNICALL popLocalFrame(JNIEnv* env, jobject result) {
    Call const call(env, Fn::PopLocalFrame);
    if (call.failing()) {
        return nullptr;
    }
    if (call.env().frameDepth == 0) {
        reportMisuse("PopLocalFrame without a PushLocalFrame");
        return nullptr;
    }
    auto kept = call.jvm().resolve(call.env(), result, call.function());
    call.jvm().popFrame(call.env());
    --call.env().frameDepth;
    return kept == nullptr ? nullptr : call.jvm().newLocal(call.env(), std::move(kept));
}

jobject JNICALL newGlobalRef(JNIEnv* env, jobject reference) {
    Call const call(env, Fn::NewGlobalRef);
    if (call.failing()) {
        return nullptr;
    }
    auto object = call.jvm().resolve(call.env(), reference, call.function());
    return object == nullptr ? nullptr : call.jvm().newGlobal(std::move(object));
}

void JNICALL deleteGlobalRef(JNIEnv* env, jobject reference) {
    Call const call(env, Fn::DeleteGlobalRef);
    if (!call.failing()) {
        call.jvm().deleteGlobal(reference, call.function());
    }
}

void JNICALL deleteLocalRef(JNIEnv* env, jobject reference) {
    Call const call(env, Fn::DeleteLocalRef);
    if (!call.failing()) {
        call.jvm().deleteLocal(call.env(), reference, call.function());
    }
}

jboolean JNICALL isSameObject(JNIEnv* env, jobject first, jobject second) {
    Call const call(env, Fn::IsSameObject);
    if (call.failing()) {
        return JNI_FALSE;
    }
    bool const same = call.jvm().resolve(call.env(), first, call.function()) ==
                      call.jvm().resolve(call.env(), second, call.function());
    return same ? JNI_TRUE : JNI_FALSE;
}

jobject JNICALL newLocalRef(JNIEnv* env, jobject reference) {
    Call const call(env, Fn::NewLocalRef);
    if (call.failing()) {
        call.jvm().raise(call.env(), kOutOfMemory);
        return nullptr;
    }
    auto object = call.jvm().resolve(call.env(), reference, call.function());
    return object == nullptr ? nullptr : call.jvm().newLocal(call.env(), std::move(object));
}

jint JNICALL ensureLocalCapacity(JNIEnv* env, jint capacity) {
    Call const call(env, Fn::EnsureLocalCapacity);
    if (call.failing()) {
        call.jvm().raise(call.env(), kOutOfMemory);
        return JNI_ENOMEM;
    }
    if (capacity < 0) {
        reportMisuse("EnsureLocalCapacity was given a negative capacity");
        return JNI_ERR;
    }
    return JNI_OK;
}

jclass JNICALL getObjectClass(JNIEnv* env, jobject reference) {
    Call const call(env, Fn::GetObjectClass);
    if (call.failing()) {
        return nullptr;
    }
    auto const object = call.jvm().resolve(call.env(), reference, call.function());
    if (object == nullptr) {
        reportMisuse("GetObjectClass was given null");
        return nullptr;
    }
    auto type = call.jvm().classNamed(call.jvm().classNameOf(*object));
    return static_cast<jclass>(call.jvm().newLocal(call.env(), std::move(type)));
}

}  // namespace

void installReferenceFunctions(JNINativeInterface_& table) {
    table.GetVersion = getVersion;
    table.FindClass = findClass;
    table.ThrowNew = throwNew;
    table.ExceptionOccurred = exceptionOccurred;
    table.ExceptionClear = exceptionClear;
    table.ExceptionCheck = exceptionCheck;
    table.PushLocalFrame = pushLocalFrame;
    table.PopLocalFrame = popLocalFrame;
    table.NewGlobalRef = newGlobalRef;
    table.DeleteGlobalRef = deleteGlobalRef;
    table.DeleteLocalRef = deleteLocalRef;
    table.IsSameObject = isSameObject;
    table.NewLocalRef = newLocalRef;
    table.EnsureLocalCapacity = ensureLocalCapacity;
    table.GetObjectClass = getObjectClass;
}

}  // namespace velmora_fake_jni
