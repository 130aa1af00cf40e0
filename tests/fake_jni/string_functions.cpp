// The fake's strings: UTF-16 inside, modified UTF-8 at the UTF functions.
#include <algorithm>
#include <limits>

#include "jvm_state.h"
#include "modified_utf8.h"

namespace velmora_fake_jni {
namespace {

constexpr char kOutOfMemory[] = "java/lang/OutOfMemoryError";
constexpr char kIndexOutOfBounds[] = "java/lang/StringIndexOutOfBoundsException";

std::shared_ptr<Object> makeString(std::u16string chars) {
    return std::make_shared<Object>(Object{Object::Kind::String, std::move(chars), {}, nullptr, {}});
}

jsize sizeOf(size_t size) {
    return static_cast<jsize>(std::min<size_t>(size, static_cast<size_t>(std::numeric_limits<jsize>::max())));
}

// Checks a release against what was handed out and forgets the buffer.
template <class Unit>
void release(std::unordered_map<Unit const*, HeldBuffer<Unit>>& held, jstring text, Unit const* units,
             std::string_view function) {
    auto const found = held.find(units);
    if (found == held.end()) {
        reportMisuse(std::string(function) + " was given a buffer that is not held");
        return;
    }
    if (found->second.source != text) {
        reportMisuse(std::string(function) + " was given another string than the buffer came from");
    }
    held.erase(found);
}

jstring JNICALL newString(JNIEnv* env, jchar const* units, jsize length) {
    Call const call(env, Fn::NewString);
    if (call.failing()) {
        call.jvm().raise(call.env(), kOutOfMemory);
        return nullptr;
    }
    if (length < 0 || (units == nullptr && length > 0)) {
        reportMisuse("NewString was given no characters or a negative length");
        return nullptr;
    }
    std::u16string chars(units, units + length);
    return static_cast<jstring>(call.jvm().newLocal(call.env(), makeString(std::move(chars))));
}

// A copy of contents, followed by terminatorUnits zero units, that the fake
// keeps until its release.
template <class Unit, class Source>
Unit const* handOutCopy(std::unordered_map<Unit const*, HeldBuffer<Unit>>& held, jstring text,
                        std::basic_string_view<Source> contents, size_t terminatorUnits, jboolean* isCopy) {
    auto units = std::make_unique<Unit[]>(contents.size() + terminatorUnits);  // zero-filled
    std::copy(contents.begin(), contents.end(), units.get());
    Unit const* const handedOut = units.get();
    held.emplace(handedOut, HeldBuffer<Unit>{std::move(units), text});
    if (isCopy != nullptr) {
        *isCopy = JNI_TRUE;
    }
    return handedOut;
}

jsize JNICALL getStringLength(JNIEnv* env, jstring text) {
    Call const call(env, Fn::GetStringLength);
    if (call.failing()) {
        return 0;
    }
    auto const object = call.jvm().resolveAs(call.env(), text, Object::Kind::String, call.function());
    return object == nullptr ? 0 : sizeOf(object->chars.size());
}

jchar const* JNICALL getStringChars(JNIEnv* env, jstring text, jboolean* isCopy) {
    Call const call(env, Fn::GetStringChars);
    if (call.failing()) {
        call.jvm().raise(call.env(), kOutOfMemory);
        return nullptr;
    }
    auto const object = call.jvm().resolveAs(call.env(), text, Object::Kind::String, call.function());
    if (object == nullptr) {
        return nullptr;
    }
    // Exactly the characters, no terminator: a read past them is a sanitizer report.
    return handOutCopy(call.jvm().heldChars, text, std::u16string_view(object->chars), 0, isCopy);
}

void JNICALL releaseStringChars(JNIEnv* env, jstring text, jchar const* chars) {
    Call const call(env, Fn::ReleaseStringChars);
    if (!call.failing()) {
        release(call.jvm().heldChars, text, chars, call.function());
    }
}

jstring JNICALL newStringUtf(JNIEnv* env, char const* bytes) {
    Call const call(env, Fn::NewStringUTF);
    if (call.failing()) {
        call.jvm().raise(call.env(), kOutOfMemory);
        return nullptr;
    }
    if (bytes == nullptr) {
        reportMisuse("NewStringUTF was given null");
        return nullptr;
    }
    auto chars = decodeModifiedUtf8(bytes);
    if (!chars) {
        // The bytes may be a secret, so only their length is told.
        reportMisuse("NewStringUTF was given " + std::to_string(std::char_traits<char>::length(bytes)) +
                     " bytes that are not modified UTF-8");
        return nullptr;
    }
    return static_cast<jstring>(call.jvm().newLocal(call.env(), makeString(std::move(*chars))));
}

jsize JNICALL getStringUtfLength(JNIEnv* env, jstring text) {
    Call const call(env, Fn::GetStringUTFLength);
    if (call.failing()) {
        return 0;
    }
    auto const object = call.jvm().resolveAs(call.env(), text, Object::Kind::String, call.function());
    return object == nullptr ? 0 : sizeOf(modifiedUtf8Of(object->chars).size());
}

char const* JNICALL getStringUtfChars(JNIEnv* env, jstring text, jboolean* isCopy) {
    Call const call(env, Fn::GetStringUTFChars);
    if (call.failing()) {
        call.jvm().raise(call.env(), kOutOfMemory);
        return nullptr;
    }
    auto const object = call.jvm().resolveAs(call.env(), text, Object::Kind::String, call.function());
    if (object == nullptr) {
        return nullptr;
    }
    std::string const bytes = modifiedUtf8Of(object->chars);
    return handOutCopy(call.jvm().heldUtf, text, std::string_view(bytes), 1, isCopy);
}

void JNICALL releaseStringUtfChars(JNIEnv* env, jstring text, char const* utf) {
    Call const call(env, Fn::ReleaseStringUTFChars);
    if (!call.failing()) {
        release(call.jvm().heldUtf, text, utf, call.function());
    }
}

void JNICALL getStringUtfRegion(JNIEnv* env, jstring text, jsize start, jsize length, char* buffer) {
    Call const call(env, Fn::GetStringUTFRegion);
    if (call.failing()) {
        call.jvm().raise(call.env(), kIndexOutOfBounds);
        return;
    }
    auto const object = call.jvm().resolveAs(call.env(), text, Object::Kind::String, call.function());
    if (object == nullptr) {
        return;
    }
    jsize const size = sizeOf(object->chars.size());
    if (start < 0 || length < 0 || start > size - length) {
        reportMisuse("GetStringUTFRegion was given a region outside its string");
        call.jvm().raise(call.env(), kIndexOutOfBounds);
        return;
    }
    std::string const bytes = modifiedUtf8Of(
        std::u16string_view(object->chars).substr(static_cast<size_t>(start), static_cast<size_t>(length)));
    std::copy(bytes.begin(), bytes.end(), buffer);
}

}  // namespace

void installStringFunctions(JNINativeInterface_& table) {
    table.NewString = newString;
    table.GetStringLength = getStringLength;
    table.GetStringChars = getStringChars;
    table.ReleaseStringChars = releaseStringChars;
    table.NewStringUTF = newStringUtf;
    table.GetStringUTFLength = getStringUtfLength;
    table.GetStringUTFChars = getStringUtfChars;
    table.ReleaseStringUTFChars = releaseStringUtfChars;
    table.GetStringUTFRegion = getStringUtfRegion;
}

}  // namespace velmora_fake_jni
