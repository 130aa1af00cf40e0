// The fake's object arrays, with the bounds and store checks of a JVM.
#include "jvm_state.h"

namespace velmora_fake_jni {
namespace {

constexpr char kOutOfMemory[] = "java/lang/OutOfMemoryError";
constexpr char kOutOfBounds[] = "java/lang/ArrayIndexOutOfBoundsException";
constexpr char kArrayStore[] = "java/lang/ArrayStoreException";

// No class hierarchy beyond Object: an element fits its own class or Object.
bool fitsElementClass(FakeJvm::State const& jvm, Object const& value, Object const& elementClass) {
    return elementClass.className == "java/lang/Object" || elementClass.className == jvm.classNameOf(value);
}

bool inBounds(Object const& array, jsize index) {
    return index >= 0 && static_cast<size_t>(index) < array.elements.size();
}

jsize JNICALL getArrayLength(JNIEnv* env, jarray array) {
    Call const call(env, Fn::GetArrayLength);
    if (call.failing()) {
        return 0;
    }
    auto const object = call.jvm().resolveAs(call.env(), array, Object::Kind::ObjectArray, call.function());
    return object == nullptr ? 0 : static_cast<jsize>(object->elements.size());
}

jobjectArray JNICALL newObjectArray(JNIEnv* env, jsize length, jclass elementClass, jobject initialElement) {
    Call const call(env, Fn::NewObjectArray);
    if (call.failing()) {
        call.jvm().raise(call.env(), kOutOfMemory);
        return nullptr;
    }
    auto type = call.jvm().resolveAs(call.env(), elementClass, Object::Kind::Class, call.function());
    if (type == nullptr) {
        return nullptr;
    }
    if (length < 0) {
        call.jvm().raise(call.env(), "java/lang/NegativeArraySizeException");
        return nullptr;
    }
    auto initial = call.jvm().resolve(call.env(), initialElement, call.function());
    if (initial != nullptr && !fitsElementClass(call.jvm(), *initial, *type)) {
        call.jvm().raise(call.env(), kArrayStore);
        return nullptr;
    }
    auto array =
        std::make_shared<Object>(Object{Object::Kind::ObjectArray,
                                        {},
                                        {},
                                        std::move(type),
                                        std::vector<std::shared_ptr<Object>>(static_cast<size_t>(length), initial)});
    return static_cast<jobjectArray>(call.jvm().newLocal(call.env(), std::move(array)));
}

jobject JNICALL getObjectArrayElement(JNIEnv* env, jobjectArray array, jsize index) {
    Call const call(env, Fn::GetObjectArrayElement);
    if (call.failing()) {
        call.jvm().raise(call.env(), kOutOfMemory);
        return nullptr;
    }
    auto const object = call.jvm().resolveAs(call.env(), array, Object::Kind::ObjectArray, call.function());
    if (object == nullptr) {
        return nullptr;
    }
    if (!inBounds(*object, index)) {
        call.jvm().raise(call.env(), kOutOfBounds);
        return nullptr;
    }
    auto element = object->elements[static_cast<size_t>(index)];
    return element == nullptr ? nullptr : call.jvm().newLocal(call.env(), std::move(element));
}

void JNICALL setObjectArrayElement(JNIEnv* env, jobjectArray array, jsize index, jobject value) {
    Call const call(env, Fn::SetObjectArrayElement);
    if (call.failing()) {
        call.jvm().raise(call.env(), kArrayStore);
        return;
    }
    auto const object = call.jvm().resolveAs(call.env(), array, Object::Kind::ObjectArray, call.function());
    if (object == nullptr) {
        return;
    }
    if (!inBounds(*object, index)) {
        call.jvm().raise(call.env(), kOutOfBounds);
        return;
    }
    auto stored = call.jvm().resolve(call.env(), value, call.function());
    if (stored != nullptr && !fitsElementClass(call.jvm(), *stored, *object->elementClass)) {
        call.jvm().raise(call.env(), kArrayStore);
        return;
    }
    object->elements[static_cast<size_t>(index)] = std::move(stored);
}

}  // namespace

void installArrayFunctions(JNINativeInterface_& table) {
    table.GetArrayLength = getArrayLength;
    table.NewObjectArray = newObjectArray;
    table.GetObjectArrayElement = getObjectArrayElement;
    table.SetObjectArrayElement = setObjectArrayElement;
}

}  // namespace velmora_fake_jni
