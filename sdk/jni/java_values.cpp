#include "java_values.h"

#include <cstdint>

namespace velmora_sim_jni {
namespace {

void appendUtf8(std::string& out, char32_t codePoint) {
    auto const byte = [&out](char32_t value) { out += static_cast<char>(static_cast<unsigned char>(value)); };
    if (codePoint < 0x80) {
        byte(codePoint);
    } else if (codePoint < 0x800) {
        byte(0xC0 | codePoint >> 6);
        byte(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        byte(0xE0 | codePoint >> 12);
        byte(0x80 | (codePoint >> 6 & 0x3F));
        byte(0x80 | (codePoint & 0x3F));
    } else {
        byte(0xF0 | codePoint >> 18);
        byte(0x80 | (codePoint >> 12 & 0x3F));
        byte(0x80 | (codePoint >> 6 & 0x3F));
        byte(0x80 | (codePoint & 0x3F));
    }
}

bool isHighSurrogate(jchar unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

bool isLowSurrogate(jchar unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

void throwIfPending(JNIEnv* env) {
    if (env->ExceptionCheck()) {
        throw JavaExceptionPending{};
    }
}

void throwJava(JNIEnv* env, char const* className, std::string const& message) {
    if (!env->ExceptionCheck()) {
        // ThrowNew reads modified UTF-8; plain ASCII is always that.
        std::string printable = message;
        for (char& c : printable) {
            if (c <= 0 || c >= 0x7F) {
                c = '?';
            }
        }
        LocalRef<jclass> const type(env, env->FindClass(className));
        if (type.get() != nullptr) {
            env->ThrowNew(type.get(), printable.c_str());
        }
    }
    throw JavaExceptionPending{};
}

std::string utf8FromJava(JNIEnv* env, jstring text) {
    if (text == nullptr) {
        throwJava(env, "java/lang/NullPointerException", "text is null");
    }
    jsize const length = env->GetStringLength(text);
    std::vector<jchar> units(static_cast<std::size_t>(length));
    if (length > 0) {
        env->GetStringRegion(text, 0, length, units.data());
        throwIfPending(env);
    }
    std::string utf8;
    utf8.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        jchar const unit = units[i];
        if (isHighSurrogate(unit) && i + 1 < units.size() && isLowSurrogate(units[i + 1])) {
            char32_t const high = unit - 0xD800u;
            char32_t const low = units[++i] - 0xDC00u;
            appendUtf8(utf8, 0x10000 + (high << 10 | low));
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            appendUtf8(utf8, 0xFFFD);
        } else {
            appendUtf8(utf8, unit);
        }
    }
    return utf8;
}

std::string textOrBytes(JNIEnv* env, jobject value) {
    if (value == nullptr) {
        throwJava(env, "java/lang/NullPointerException", "text is null");
    }
    LocalRef<jclass> const stringClass(env, env->FindClass("java/lang/String"));
    throwIfPending(env);
    if (env->IsInstanceOf(value, stringClass.get())) {
        return utf8FromJava(env, static_cast<jstring>(value));
    }
    auto const bytes = static_cast<jbyteArray>(value);
    jsize const length = env->GetArrayLength(bytes);
    std::string raw(static_cast<std::size_t>(length), '\0');
    if (length > 0) {
        env->GetByteArrayRegion(bytes, 0, length, reinterpret_cast<jbyte*>(raw.data()));
        throwIfPending(env);
    }
    return raw;
}

velmora_sim::Op opNamed(JNIEnv* env, jstring name) {
    std::string const spelt = utf8FromJava(env, name);
    if (auto const op = velmora_sim::opNamed(spelt)) {
        return *op;
    }
    throwJava(env, "java/lang/IllegalArgumentException", "no such operation: " + spelt);
}

jbyteArray toJavaBytes(JNIEnv* env, std::string_view bytes) {
    auto const length = static_cast<jsize>(bytes.size());
    LocalRef<jbyteArray> array(env, env->NewByteArray(length));
    throwIfPending(env);
    if (length > 0) {
        env->SetByteArrayRegion(array.get(), 0, length, reinterpret_cast<jbyte const*>(bytes.data()));
        throwIfPending(env);
    }
    return array.release();
}

jobjectArray toJavaByteArrays(JNIEnv* env, std::vector<std::string> const& texts) {
    LocalRef<jclass> const byteArrayClass(env, env->FindClass("[B"));
    throwIfPending(env);
    LocalRef<jobjectArray> array(env,
                                 env->NewObjectArray(static_cast<jsize>(texts.size()), byteArrayClass.get(), nullptr));
    throwIfPending(env);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        LocalRef<jbyteArray> const element(env, toJavaBytes(env, texts[i]));
        env->SetObjectArrayElement(array.get(), static_cast<jsize>(i), element.get());
        throwIfPending(env);
    }
    return array.release();
}

}  // namespace velmora_sim_jni
