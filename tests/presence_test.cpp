// Presence and invites where only native code shows it: throws while the
// activity is built or sent, and the lines on the diagnostic stream.
#include <gtest/gtest.h>

#include "support/library_test.h"

namespace velmora_tests {
namespace {

using velmora_sim::Op;
using velmora_sim::ThrowKind;

class PresenceTest : public LibraryTest {
protected:
    void updatePresence(std::string_view details) {
        jstring const text = javaString(details);
        VELMORA_NATIVE(nativeUpdatePresence)
        (env, nullptr, text, nullptr, 5, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, JNI_FALSE, nullptr);
        env->DeleteLocalRef(text);
    }
};

struct BuildFault {
    Op op;
    ThrowKind kind;
    char const* line;
};

class PresenceBuildFault : public PresenceTest, public ::testing::WithParamInterface<BuildFault> {};

TEST_P(PresenceBuildFault, IsReportedAndNothingIsSubmitted) {
    ASSERT_TRUE(init());
    velmora_sim::scriptFault({GetParam().op, 1, GetParam().kind, "no room"});
    updatePresence("Exploring");
    EXPECT_EQ(diagnostics->text(), GetParam().line);
    EXPECT_EQ(velmora_sim::lastActivity(), std::nullopt);
    updatePresence("Exploring");
    EXPECT_TRUE(velmora_sim::lastActivity().has_value());
}

INSTANTIATE_TEST_SUITE_P(
    WhileBuildingOrSending, PresenceBuildFault,
    ::testing::Values(
        BuildFault{Op::ActivityCreate, ThrowKind::Standard, "[DiscordSDK] nativeUpdatePresence exception: no room\n"},
        BuildFault{Op::ActivitySetter, ThrowKind::Other, "[DiscordSDK] nativeUpdatePresence unknown exception\n"},
        BuildFault{Op::TimestampsSetter, ThrowKind::Standard, "[DiscordSDK] nativeUpdatePresence exception: no room\n"},
        BuildFault{Op::UpdateRichPresence, ThrowKind::Other, "[DiscordSDK] nativeUpdatePresence unknown exception\n"}),
    [](auto const& test) { return std::string(velmora_sim::opName(test.param.op)); });

TEST_F(PresenceTest, ARefusedUpdateIsOneLineWithTheErrorType) {
    ASSERT_TRUE(init());
    velmora_sim::scriptOutcome(Op::UpdateRichPresence, {.failWith = discordpp::ErrorType::ClientNotReady});
    updatePresence("Exploring");
    EXPECT_EQ(diagnostics->text(), "");
    pump();
    EXPECT_EQ(diagnostics->text(), "[DiscordSDK] UpdateRichPresence failed (status=3)\n");
    updatePresence("Exploring");
    pump();
    EXPECT_EQ(diagnostics->text(), "[DiscordSDK] UpdateRichPresence failed (status=3)\n");
}

TEST_F(PresenceTest, WithoutAClientNothingIsConvertedOrSent) {
    jvm.resetCalls();
    updatePresence("Exploring");
    EXPECT_EQ(jvm.calls(velmora_fake_jni::Fn::GetStringUTFRegion), 0);
    EXPECT_TRUE(velmora_sim::journal().empty());
    EXPECT_EQ(diagnostics->text(), "");
}

TEST_F(PresenceTest, FailuresToClearOrInviteAreSilent) {
    signInInteractively();
    for (ThrowKind const kind : {ThrowKind::Standard, ThrowKind::Other}) {
        velmora_sim::scriptFault({Op::ClearRichPresence, 1, kind, "gone"});
        VELMORA_NATIVE(nativeClearPresence)(env, nullptr);
        velmora_sim::scriptFault({Op::SendActivityInvite, 1, kind, "gone"});
        EXPECT_FALSE(sendInvite("1001"));
    }
    EXPECT_EQ(diagnostics->text(), "");
    EXPECT_EQ(pollInviteResult(), std::nullopt);
}

}  // namespace
}  // namespace velmora_tests
