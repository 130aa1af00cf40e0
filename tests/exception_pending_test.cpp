// The natives when the virtual machine fails a string operation and leaves
// its exception pending: no further JNI call (the fake JNIEnv fails the test
// on any call JNI forbids then), the native's fallback, the exception left
// for Java, and, for a failed conversion, nothing changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/library_test.h"

namespace velmora_tests {
namespace {

using velmora_fake_jni::Fn;
using velmora_sim::Op;

constexpr char kFriendId[] = "310000000000000001";
constexpr char kQueuedJoinSecret[] = "join-secret-before-the-call";

class ExceptionPendingTest : public LibraryTest {
public:
    using LibraryTest::pump;
    using LibraryTest::sendInvite;
    using LibraryTest::signInInteractively;

    JNIEnv* jniEnv() { return env; }
};

// A native that converts Java strings, in the order of its string arguments.
struct ConvertingNative {
    char const* name;
    int strings;
    Op madeCall;  // what the SDK is asked for when nothing fails
    // The native's answer, std::nullopt for a void native.
    std::function<std::optional<jboolean>(ExceptionPendingTest&, std::vector<jstring> const&)> call;
};

std::vector<ConvertingNative> const& convertingNatives() {
    static std::vector<ConvertingNative> const natives = {
        {"nativeInit", 2, Op::ClientCreate,
         [](ExceptionPendingTest& test, std::vector<jstring> const& texts) -> std::optional<jboolean> {
             return VELMORA_NATIVE(nativeInit)(test.jniEnv(), nullptr, kApplicationId, texts[0], texts[1]);
         }},
        {"nativeUpdatePresence", 8, Op::UpdateRichPresence,
         [](ExceptionPendingTest& test, std::vector<jstring> const& texts) -> std::optional<jboolean> {
             VELMORA_NATIVE(nativeUpdatePresence)
             (test.jniEnv(), nullptr, texts[0], texts[1], 1700000000, texts[2], texts[3], texts[4], texts[5], texts[6],
              2, 4, JNI_TRUE, texts[7]);
             return std::nullopt;
         }},
        {"nativeSendActivityInvite", 1, Op::SendActivityInvite,
         [](ExceptionPendingTest& test, std::vector<jstring> const& texts) -> std::optional<jboolean> {
             return VELMORA_NATIVE(nativeSendActivityInvite)(test.jniEnv(), nullptr, texts[0]);
         }},
    };
    return natives;
}

// The string arguments the native gets: each one would be used.
std::vector<std::string> argumentsOf(ConvertingNative const& native) {
    if (native.strings == 1) {
        return {kFriendId};
    }
    if (native.strings == 2) {
        return {"velmora://launch", velmora_sim::mintRefreshToken()};
    }
    return {"Exploring the rift", "In a party", "map", "The map", "class", "Ranger", "party-1", "join-1"};
}

struct FailedConversion {
    ConvertingNative const* native;
    int position;  // 1 for the first string converted; 0 for none failing
};

void PrintTo(FailedConversion const& entry, std::ostream* out) {
    *out << entry.native->name << ", conversion " << entry.position << " failing";
}

std::vector<FailedConversion> everyConversion() {
    std::vector<FailedConversion> cases;
    for (ConvertingNative const& native : convertingNatives()) {
        for (int position = 0; position <= native.strings; ++position) {
            cases.push_back({&native, position});
        }
    }
    return cases;
}

class ConversionFails : public ExceptionPendingTest, public ::testing::WithParamInterface<FailedConversion> {};

// A connected client with a token not taken yet and a join secret not polled,
// so a native that went on would show in the status line or the mailboxes.
TEST_P(ConversionFails, TheNativeStopsAndChangesNothing) {
    ConvertingNative const& native = *GetParam().native;
    int const position = GetParam().position;
    signInInteractively();
    velmora_sim::queueJoinSecret(kQueuedJoinSecret);
    pump();
    std::string const statusBefore = status();
    std::vector<jstring> texts;
    for (std::string const& text : argumentsOf(native)) {
        texts.push_back(javaString(text));
    }
    velmora_sim::clearJournal();
    jvm.resetCalls();
    if (position > 0) {
        jvm.failNth(Fn::GetStringUTFRegion, position);
    }

    std::optional<jboolean> const answer = native.call(*this, texts);
    int const callsMade = jvm.totalCalls();
    std::optional<std::string> const pending = jvm.pendingException();
    jvm.clearPendingException();
    for (jstring const text : texts) {
        env->DeleteLocalRef(text);
    }

    if (position == 0) {
        // The same call goes through when nothing fails.
        EXPECT_FALSE(velmora_sim::journalOf(native.madeCall).empty());
        return;
    }
    // Each conversion is GetStringLength and GetStringUTFRegion; none follows the failing one.
    EXPECT_EQ(callsMade, 2 * position);
    EXPECT_EQ(pending, "java/lang/StringIndexOutOfBoundsException");
    if (answer) {
        EXPECT_EQ(*answer, JNI_FALSE);
    }
    for (velmora_sim::Call const& call : velmora_sim::journal()) {
        EXPECT_EQ(call.op, Op::GetStatus) << "the SDK was asked for " << velmora_sim::opName(call.op);
    }
    EXPECT_EQ(status(), statusBefore);
    EXPECT_EQ(pollJoinSecret(), kQueuedJoinSecret);
    EXPECT_TRUE(takeRefreshToken().has_value()) << "the token not taken yet is gone";
    EXPECT_EQ(pollInviteResult(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(EveryConversion, ConversionFails, ::testing::ValuesIn(everyConversion()),
                         [](auto const& test) {
                             return std::string(test.param.native->name) + "_conversion" +
                                    std::to_string(test.param.position);
                         });

// A native that makes a Java string (or an array of them), with something
// there to hand over, and the JNI call that fails.
struct FailedString {
    char const* name;
    std::function<void(ExceptionPendingTest&)> prepare;
    std::function<jobject(JNIEnv*)> call;
    Fn failing;
    int nth;
    char const* exception;
    int elementsStored;  // by nativeGetFriends before the failure
};

void PrintTo(FailedString const& entry, std::ostream* out) { *out << entry.name; }

class StringCannotBeMade : public ExceptionPendingTest, public ::testing::WithParamInterface<FailedString> {};

TEST_P(StringCannotBeMade, TheNativeAnswersNullAndLeavesTheExceptionPending) {
    FailedString const& entry = GetParam();
    entry.prepare(*this);
    int const localRefs = jvm.liveLocalRefs();
    jvm.resetCalls();
    jvm.failNth(entry.failing, entry.nth);

    EXPECT_EQ(entry.call(env), nullptr);

    EXPECT_EQ(jvm.calls(entry.failing), entry.nth);
    EXPECT_EQ(jvm.calls(Fn::SetObjectArrayElement), entry.elementsStored);
    EXPECT_EQ(jvm.pendingException(), entry.exception);
    EXPECT_EQ(jvm.liveLocalRefs(), localRefs);
    jvm.clearPendingException();
}

constexpr char kOutOfMemory[] = "java/lang/OutOfMemoryError";

jobject callSocialStatus(JNIEnv* env) { return VELMORA_NATIVE(nativeSocialStatus)(env, nullptr); }
jobject callPollInviteResult(JNIEnv* env) { return VELMORA_NATIVE(nativePollInviteResult)(env, nullptr); }
jobject callPollJoinSecret(JNIEnv* env) { return VELMORA_NATIVE(nativePollJoinSecret)(env, nullptr); }
jobject callTakeRefreshToken(JNIEnv* env) { return VELMORA_NATIVE(nativeTakeRefreshToken)(env, nullptr); }
jobject callGetFriends(JNIEnv* env) { return VELMORA_NATIVE(nativeGetFriends)(env, nullptr); }

void signedIn(ExceptionPendingTest& test) { test.signInInteractively(); }

std::function<void(ExceptionPendingTest&)> withJoinSecret(std::string secret) {
    return [secret](ExceptionPendingTest& test) {
        test.signInInteractively();
        velmora_sim::queueJoinSecret(secret);
        test.pump();
    };
}

// The default friends: two ASCII records (NewStringUTF), then one with a
// character outside the BMP (NewString).
INSTANTIATE_TEST_SUITE_P(
    EveryStringMadeForJava, StringCannotBeMade,
    ::testing::Values(
        FailedString{"nativeSocialStatus", signedIn, callSocialStatus, Fn::NewStringUTF, 1, kOutOfMemory, 0},
        FailedString{"nativePollInviteResult",
                     [](ExceptionPendingTest& test) {
                         test.signInInteractively();
                         ASSERT_TRUE(test.sendInvite(kFriendId));
                         test.pump();
                     },
                     callPollInviteResult, Fn::NewStringUTF, 1, kOutOfMemory, 0},
        FailedString{"nativePollJoinSecret_ascii", withJoinSecret("join-fleet-7310"), callPollJoinSecret,
                     Fn::NewStringUTF, 1, kOutOfMemory, 0},
        FailedString{"nativePollJoinSecret_decoded", withJoinSecret("join-\xF0\x9F\x9A\x80"), callPollJoinSecret,
                     Fn::NewString, 1, kOutOfMemory, 0},
        FailedString{"nativeTakeRefreshToken", signedIn, callTakeRefreshToken, Fn::NewStringUTF, 1, kOutOfMemory, 0},
        FailedString{"nativeGetFriends_class", signedIn, callGetFriends, Fn::FindClass, 1,
                     "java/lang/NoClassDefFoundError", 0},
        FailedString{"nativeGetFriends_array", signedIn, callGetFriends, Fn::NewObjectArray, 1, kOutOfMemory, 0},
        FailedString{"nativeGetFriends_firstRecord", signedIn, callGetFriends, Fn::NewStringUTF, 1, kOutOfMemory, 0},
        FailedString{"nativeGetFriends_secondRecord", signedIn, callGetFriends, Fn::NewStringUTF, 2, kOutOfMemory, 1},
        FailedString{"nativeGetFriends_lastRecord", signedIn, callGetFriends, Fn::NewString, 1, kOutOfMemory, 2}),
    [](auto const& test) { return std::string(test.param.name); });

// A refresh token the game could not be handed is still its to take; a
// newer one that arrived meanwhile is the one to take instead.
TEST_F(ExceptionPendingTest, ARefreshTokenWithoutAJavaStringStaysToBeTaken) {
    for (bool newerArrives : {false, true}) {
        SCOPED_TRACE(newerArrives ? "a newer token arrives meanwhile" : "no newer token");
        signInInteractively();
        std::vector<std::string> const issuedBefore = velmora_sim::issuedSecrets();
        jvm.failNext(Fn::NewStringUTF);
        EXPECT_EQ(VELMORA_NATIVE(nativeTakeRefreshToken)(env, nullptr), nullptr);
        EXPECT_EQ(jvm.pendingException(), kOutOfMemory);
        jvm.clearPendingException();
        if (newerArrives) {
            ASSERT_TRUE(init({}, velmora_sim::mintRefreshToken()));
            pump(2);  // the refresh and the token update: a newer token waits
        }
        std::optional<std::string> const token = takeRefreshToken();
        ASSERT_TRUE(token.has_value());
        std::vector<std::string> const issued = velmora_sim::issuedSecrets();
        bool const issuedSince = std::find(issued.begin() + static_cast<std::ptrdiff_t>(issuedBefore.size()),
                                           issued.end(), *token) != issued.end();
        EXPECT_EQ(issuedSince, newerArrives) << "not the token expected";
        EXPECT_FALSE(takeRefreshToken().has_value());
        shutdown();
    }
}

}  // namespace
}  // namespace velmora_tests
