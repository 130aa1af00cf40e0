// The fake JNIEnv itself: it is only worth its checks if they fire.
#include "fake_jni.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <ostream>
#include <thread>

#include "hex.h"

namespace velmora_fake_jni {
namespace {

using namespace std::string_literals;

class FakeJniTest : public ::testing::Test {
protected:
    FakeJvm jvm;
    JNIEnv* env = jvm.env();
};

TEST_F(FakeJniTest, HandsOutModifiedUtf8AsAJvmDoes) {
    jstring const text = jvm.newString(u"a\0\u00E9\U0001F600"s);
    std::string const expected = "a\xC0\x80\xC3\xA9\xED\xA0\xBD\xED\xB8\x80";
    char const* const utf = env->GetStringUTFChars(text, nullptr);
    ASSERT_NE(utf, nullptr);
    EXPECT_EQ(std::string(utf), expected);
    EXPECT_EQ(env->GetStringUTFLength(text), static_cast<jsize>(expected.size()));
    EXPECT_EQ(env->GetStringLength(text), 5);
    EXPECT_EQ(jvm.heldStringBuffers(), 1);
    env->ReleaseStringUTFChars(text, utf);
    EXPECT_EQ(jvm.heldStringBuffers(), 0);
}

TEST_F(FakeJniTest, WritesARegionsModifiedUtf8WithoutATerminatingZero) {
    jstring const text = jvm.newString(u"a\0\u00E9\U0001F600"s);
    std::string buffer(16, '#');
    env->GetStringUTFRegion(text, 1, 3, buffer.data());
    EXPECT_EQ(buffer, "\xC0\x80\xC3\xA9\xED\xA0\xBD#########");
    EXPECT_EQ(jvm.pendingException(), std::nullopt);
}

TEST_F(FakeJniTest, RefusesARegionOutsideItsString) {
    jstring const text = jvm.newString(u"abc");
    std::string buffer(8, '#');
    EXPECT_NONFATAL_FAILURE(env->GetStringUTFRegion(text, 2, 2, buffer.data()), "region outside its string");
    EXPECT_EQ(buffer, "########");
    EXPECT_EQ(jvm.pendingException(), "java/lang/StringIndexOutOfBoundsException");
}

TEST_F(FakeJniTest, NewStringUtfReadsModifiedUtf8) {
    EXPECT_EQ(jvm.readString(env->NewStringUTF("a\xC0\x80\x62")), u"a\0b"s);
    EXPECT_EQ(jvm.readString(env->NewStringUTF("\xED\xA0\xBD\xED\xB8\x80")), u"\U0001F600");
    EXPECT_EQ(jvm.readString(env->NewStringUTF("\xEF\xBF\xBF")), u"\uFFFF");
}

struct Refused {
    char const* bytes;
};

void PrintTo(Refused const& entry, std::ostream* out) { *out << velmora_tests::hexOf(entry.bytes); }

class NewStringUtfRefuses : public FakeJniTest, public ::testing::WithParamInterface<Refused> {};

TEST_P(NewStringUtfRefuses, BytesThatAreNotModifiedUtf8) {
    jstring made = nullptr;
    EXPECT_NONFATAL_FAILURE(made = env->NewStringUTF(GetParam().bytes), "not modified UTF-8");
    EXPECT_EQ(made, nullptr);
}

INSTANTIATE_TEST_SUITE_P(FakeJniTest, NewStringUtfRefuses,
                         ::testing::Values(Refused{"\x80"}, Refused{"a\xBF"}, Refused{"\xC0\x81"}, Refused{"\xC1\xBF"},
                                           Refused{"\xE0\x80\x80"}, Refused{"\xE0\x9F\xBF"},
                                           Refused{"\xF0\x9F\x98\x80"}, Refused{"\xF8\x88\x80\x80\x80"},
                                           Refused{"\xFF"}, Refused{"\xC3"}, Refused{"\xE2\x82"},
                                           Refused{"\xE2\x82\x41"}));

TEST_F(FakeJniTest, UnimplementedEntriesFailTheTestByName) {
    jclass const type = env->FindClass("java/lang/Object");
    EXPECT_NONFATAL_FAILURE(env->GetFieldID(type, "field", "I"), "GetFieldID is not implemented");
    // Through the table: JNIEnv's C++ wrapper would forward to the V variant.
    EXPECT_NONFATAL_FAILURE(env->functions->CallStaticVoidMethod(env, type, nullptr, 1, 2),
                            "CallStaticVoidMethod is not implemented");
}

TEST_F(FakeJniTest, FailureSwitchesCountFromNow) {
    jvm.failNth(Fn::NewStringUTF, 2);
    EXPECT_NE(env->NewStringUTF("first"), nullptr);
    EXPECT_EQ(env->NewStringUTF("second"), nullptr);
    EXPECT_EQ(jvm.pendingException(), "java/lang/OutOfMemoryError");
    EXPECT_TRUE(env->ExceptionCheck());
    env->ExceptionClear();
    EXPECT_NE(env->NewStringUTF("third"), nullptr);

    jvm.failFrom(Fn::FindClass, 2);
    EXPECT_NE(env->FindClass("java/lang/String"), nullptr);
    for (int call = 0; call < 3; ++call) {
        EXPECT_EQ(env->FindClass("java/lang/String"), nullptr);
        EXPECT_EQ(jvm.pendingException(), "java/lang/NoClassDefFoundError");
        env->ExceptionClear();
    }
    jvm.clearFailures();
    EXPECT_NE(env->FindClass("java/lang/String"), nullptr);
    EXPECT_EQ(jvm.calls(Fn::FindClass), 5);
    EXPECT_EQ(jvm.calls(Fn::NewStringUTF), 3);
}

TEST_F(FakeJniTest, CountsLiveLocalReferencesAndTheirHighWaterMark) {
    jstring const first = env->NewStringUTF("1");
    env->NewStringUTF("2");
    ASSERT_EQ(env->PushLocalFrame(4), JNI_OK);
    env->NewStringUTF("3");
    jobject const kept = env->PopLocalFrame(env->NewStringUTF("4"));
    EXPECT_EQ(jvm.liveLocalRefs(), 3);
    env->DeleteLocalRef(first);
    EXPECT_EQ(jvm.liveLocalRefs(), 2);
    EXPECT_EQ(jvm.localRefHighWater(), 4);
    EXPECT_EQ(jvm.readString(static_cast<jstring>(kept)), u"4");
    jvm.resetLocalRefHighWater();
    EXPECT_EQ(jvm.localRefHighWater(), 2);
}

TEST_F(FakeJniTest, ReportsMisusedReferences) {
    jstring const text = env->NewStringUTF("text");
    env->DeleteLocalRef(text);
    EXPECT_NONFATAL_FAILURE(env->GetStringLength(text), "deleted reference");
    EXPECT_NONFATAL_FAILURE(env->DeleteLocalRef(text), "deleted reference");
    jobject const global = env->NewGlobalRef(env->NewStringUTF("global"));
    EXPECT_NONFATAL_FAILURE(env->DeleteLocalRef(global), "global reference");
    env->DeleteGlobalRef(global);
    EXPECT_EQ(jvm.liveGlobalRefs(), 0);
}

TEST_F(FakeJniTest, ReportsCallsWithAnExceptionPending) {
    jvm.failNext(Fn::NewString);
    env->NewString(nullptr, 0);
    EXPECT_NONFATAL_FAILURE(env->NewStringUTF("x"), "OutOfMemoryError pending");
    EXPECT_NE(env->ExceptionOccurred(), nullptr);
    env->ExceptionClear();
    EXPECT_FALSE(env->ExceptionCheck());
}

TEST_F(FakeJniTest, ReportsAReferenceOrEnvUsedOnAnotherThread) {
    jstring const text = env->NewStringUTF("text");
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(std::thread([&] { jvm.env()->GetStringLength(text); }).join(),
                                           "another thread's local reference");
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(std::thread([&] { env->GetStringLength(text); }).join(),
                                           "another thread's JNIEnv");
}

TEST_F(FakeJniTest, ObjectArraysCheckBoundsAndElementTypes) {
    jclass const stringClass = env->FindClass("java/lang/String");
    jobjectArray const array = env->NewObjectArray(2, stringClass, nullptr);
    env->SetObjectArrayElement(array, 1, env->NewStringUTF("second"));
    EXPECT_EQ(env->GetArrayLength(array), 2);
    env->SetObjectArrayElement(array, 2, env->NewStringUTF("beyond"));
    EXPECT_EQ(jvm.pendingException(), "java/lang/ArrayIndexOutOfBoundsException");
    env->ExceptionClear();
    env->SetObjectArrayElement(array, 0, stringClass);
    EXPECT_EQ(jvm.pendingException(), "java/lang/ArrayStoreException");
    env->ExceptionClear();
    EXPECT_EQ(jvm.readStringArray(array), (std::vector<std::optional<std::u16string>>{std::nullopt, u"second"}));
}

}  // namespace
}  // namespace velmora_fake_jni
