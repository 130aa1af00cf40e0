// Presence and invites where only native code shows it: throws while the
// activity is built or sent, texts fitted to Discord's lengths, and the lines
// on the diagnostic stream.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>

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

// The texts of nativeUpdatePresence, in its argument order.
enum TextArgument { kDetails, kState, kLargeImage, kLargeText, kSmallImage, kSmallText, kPartyId, kJoinSecret };
using PresenceTexts = std::array<std::string, kJoinSecret + 1>;

enum class FieldKind {
    DisplayText,  // cut to length
    ImageKey,     // left out when too long
    Identifier,   // its group left out when too long, with a diagnostic line
};

struct PresenceField {
    char const* name;
    TextArgument argument;
    std::optional<std::string> velmora_sim::SubmittedActivity::*submitted;
    FieldKind kind;
    char const* tooLongLine;
};

struct FieldLength {
    char const* name;
    std::string text;
    std::optional<std::string> shownAsDisplayText;
    bool keptAsImageKey;
    bool keptAsIdentifier;
    bool tooLongAsIdentifier;
};

std::string repeated(std::string_view piece, size_t times) {
    std::string text;
    for (size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

constexpr std::string_view kEmoji = "\xF0\x9F\x90\x89";  // one character, two UTF-16 units
constexpr std::string_view kCjk = "\xE6\x98\x9F";        // one character of three bytes, one unit
std::string xs(size_t count) { return std::string(count, 'x'); }

PresenceField const kPresenceFields[] = {
    {"details", kDetails, &velmora_sim::SubmittedActivity::details, FieldKind::DisplayText, nullptr},
    {"state", kState, &velmora_sim::SubmittedActivity::state, FieldKind::DisplayText, nullptr},
    {"largeText", kLargeText, &velmora_sim::SubmittedActivity::largeText, FieldKind::DisplayText, nullptr},
    {"smallText", kSmallText, &velmora_sim::SubmittedActivity::smallText, FieldKind::DisplayText, nullptr},
    {"largeImage", kLargeImage, &velmora_sim::SubmittedActivity::largeImage, FieldKind::ImageKey, nullptr},
    {"smallImage", kSmallImage, &velmora_sim::SubmittedActivity::smallImage, FieldKind::ImageKey, nullptr},
    {"partyId", kPartyId, &velmora_sim::SubmittedActivity::partyId, FieldKind::Identifier,
     "[DiscordSDK] nativeUpdatePresence: partyId longer than 128 characters; party left out\n"},
    {"joinSecret", kJoinSecret, &velmora_sim::SubmittedActivity::joinSecret, FieldKind::Identifier,
     "[DiscordSDK] nativeUpdatePresence: joinSecret longer than 128 characters; secrets left out\n"},
};

FieldLength const kFieldLengths[] = {
    {"Empty", "", std::nullopt, false, false, false},
    {"OneTwoByteCharacter", "\xC3\xA9", std::nullopt, true, false, false},
    {"TwoTwoByteCharacters", "\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9", true, true, false},
    {"Units128", xs(128), xs(128), true, true, false},
    {"Units129", xs(129), xs(128), true, false, true},
    {"EmojiEndingAtUnit128", xs(126) + std::string(kEmoji), xs(126) + std::string(kEmoji), true, true, false},
    {"EmojiStraddlingUnit128", xs(127) + std::string(kEmoji), xs(127), true, false, true},
    {"Cjk200Characters", repeated(kCjk, 200), repeated(kCjk, 128), true, false, true},
    {"Units300", xs(300), xs(128), true, false, true},
    {"Units301", xs(301), xs(128), false, false, true},
    {"EmojiStraddlingUnit300", xs(299) + std::string(kEmoji), xs(128), false, false, true},
};

// Names instead of bytes in the test's report.
void PrintTo(PresenceField const& field, std::ostream* out) { *out << field.name; }
void PrintTo(FieldLength const& length, std::ostream* out) { *out << length.name; }

class PresenceLength : public PresenceTest,
                       public ::testing::WithParamInterface<std::tuple<PresenceField, FieldLength>> {
protected:
    void updatePresence(PresenceTexts const& texts) {
        std::array<jstring, std::tuple_size_v<PresenceTexts>> java{};
        for (size_t i = 0; i < texts.size(); ++i) {
            java[i] = javaString(texts[i]);
        }
        VELMORA_NATIVE(nativeUpdatePresence)
        (env, nullptr, java[kDetails], java[kState], 0, java[kLargeImage], java[kLargeText], java[kSmallImage],
         java[kSmallText], java[kPartyId], 1, 1, JNI_FALSE, java[kJoinSecret]);
        for (jstring const text : java) {
            env->DeleteLocalRef(text);
        }
    }
};

TEST_P(PresenceLength, ShowsWhatDiscordAcceptsOfTheField) {
    auto const& [field, length] = GetParam();
    ASSERT_TRUE(init());
    PresenceTexts texts;
    texts[kLargeImage] = "map";  // so that the image texts have assets to go in
    texts[field.argument] = length.text;
    updatePresence(texts);
    pump();

    std::optional<velmora_sim::SubmittedActivity> const submitted = velmora_sim::lastActivity();
    ASSERT_TRUE(submitted.has_value()) << "Discord refused the activity";
    std::optional<std::string> const kept = length.text.empty() ? std::nullopt : std::optional(length.text);
    std::string expectedLines;
    switch (field.kind) {
        case FieldKind::DisplayText:
            EXPECT_EQ(*submitted.*field.submitted, length.shownAsDisplayText);
            break;
        case FieldKind::ImageKey:
            EXPECT_EQ(*submitted.*field.submitted, length.keptAsImageKey ? kept : std::nullopt);
            break;
        case FieldKind::Identifier:
            EXPECT_EQ(*submitted.*field.submitted, length.keptAsIdentifier ? kept : std::nullopt);
            EXPECT_EQ(field.argument == kPartyId ? submitted->hasParty : submitted->hasSecrets,
                      length.keptAsIdentifier);
            if (length.tooLongAsIdentifier) {
                expectedLines = field.tooLongLine;
            }
            break;
    }
    EXPECT_EQ(diagnostics->text(), expectedLines);
}

INSTANTIATE_TEST_SUITE_P(FieldByLength, PresenceLength,
                         ::testing::Combine(::testing::ValuesIn(kPresenceFields), ::testing::ValuesIn(kFieldLengths)),
                         [](auto const& test) {
                             return std::string(std::get<0>(test.param).name) + "_" + std::get<1>(test.param).name;
                         });

struct BuildFault {
    Op op;
    ThrowKind kind;
    char const* line;
};

// Printed as its call, so that the test's listed name is the same in every run.
void PrintTo(BuildFault const& fault, std::ostream* out) { *out << velmora_sim::opName(fault.op); }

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
    velmora_sim::scriptOutcome(Op::UpdateRichPresence, {.failWith = discordpp::ErrorType::ValidationError});
    updatePresence("Exploring");
    EXPECT_EQ(diagnostics->text(), "");
    pump();
    EXPECT_EQ(diagnostics->text(), "[DiscordSDK] UpdateRichPresence failed (status=6)\n");
    updatePresence("Exploring");
    pump();
    EXPECT_EQ(diagnostics->text(), "[DiscordSDK] UpdateRichPresence failed (status=6)\n");
}

// Discord refused for now: the update goes again after the wait it asked
// for, without a line, as the refusal is no fault of the game's activity.
TEST_F(PresenceTest, ARefusalForNowIsSentAgainWithoutALine) {
    ASSERT_TRUE(init());
    velmora_sim::scriptOutcome(Op::UpdateRichPresence, velmora_sim::rateLimited(0.01F));
    updatePresence("Exploring");
    pump();
    EXPECT_EQ(velmora_sim::lastActivity(), std::nullopt);
    // Discord asked for 10 ms; the pace's next slot comes later than that.
    nextPresenceSlot();
    ASSERT_TRUE(velmora_sim::lastActivity().has_value());
    EXPECT_EQ(velmora_sim::lastActivity()->details, "Exploring");
    EXPECT_EQ(velmora_sim::journalOf(Op::UpdateRichPresence).size(), 2U);
    EXPECT_EQ(diagnostics->text(), "");
}

// A throw while the activity is built or sent leaves nothing in flight: the
// next request goes at once.
TEST_F(PresenceTest, AThrowLeavesNoRequestInFlight) {
    ASSERT_TRUE(init());
    velmora_sim::scriptFault({Op::UpdateRichPresence, 1, ThrowKind::Standard, "no room"});
    updatePresence("Exploring");
    VELMORA_NATIVE(nativeClearPresence)(env, nullptr);
    EXPECT_EQ(velmora_sim::journalOf(Op::ClearRichPresence).size(), 1U);
    nextPresenceSlot();
    updatePresence("Trading");
    EXPECT_EQ(velmora_sim::lastActivity()->details, "Trading");
}

// A maximum of 0 means Discord shows none: the party of a game that has no
// limit is kept.
TEST_F(PresenceTest, APartyWithoutAMaximumIsKept) {
    ASSERT_TRUE(init());
    jstring const partyId = javaString("fleet-7");
    for (jint const size : {0, 1, 5}) {
        VELMORA_NATIVE(nativeUpdatePresence)
        (env, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, partyId, size, 0, JNI_TRUE, nullptr);
        nextPresenceSlot();
        ASSERT_TRUE(velmora_sim::lastActivity().has_value());
        EXPECT_EQ(velmora_sim::lastActivity()->hasParty, size >= 1) << "size " << size;
        if (size >= 1) {
            EXPECT_EQ(velmora_sim::lastActivity()->partyMax, 0);
            EXPECT_EQ(velmora_sim::lastActivity()->partySize, size);
        }
    }
    env->DeleteLocalRef(partyId);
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
        nextPresenceSlot();
    }
    EXPECT_EQ(diagnostics->text(), "");
    EXPECT_EQ(pollInviteResult(), std::nullopt);
}

size_t presenceRequests() {
    return velmora_sim::journalOf(Op::UpdateRichPresence).size() + velmora_sim::journalOf(Op::ClearRichPresence).size();
}

// One request every four seconds, the first at once, the newest winning;
// a new client starts its own pace.
TEST_F(PresenceTest, RequestsGoAtDiscordsPaceAndTheNewestWins) {
    using namespace std::chrono_literals;
    signInInteractively();
    updatePresence("Docking");
    EXPECT_EQ(presenceRequests(), 1U) << "the first request waited";
    pump();
    advance(1s);
    VELMORA_NATIVE(nativeClearPresence)(env, nullptr);
    advance(2800ms);
    pump();
    EXPECT_EQ(presenceRequests(), 1U) << "a request went before its slot";
    advance(200ms);
    pump();
    EXPECT_EQ(velmora_sim::journalOf(Op::ClearRichPresence).size(), 1U);

    advance(1s);
    updatePresence("Trading");
    advance(1s);
    updatePresence("Mining");
    pump();
    EXPECT_EQ(presenceRequests(), 2U);
    advance(2s);
    pump();
    EXPECT_EQ(presenceRequests(), 3U);
    EXPECT_EQ(velmora_sim::lastActivity().value_or(velmora_sim::SubmittedActivity{}).details, "Mining");

    advance(30s);
    updatePresence("Idle");
    EXPECT_EQ(presenceRequests(), 4U) << "a request after a quiet while waited";
    ASSERT_TRUE(init());
    velmora_sim::clearJournal();
    updatePresence("Loading");
    EXPECT_EQ(presenceRequests(), 1U) << "a new client's first request waited for the old client's pace";
}

// Discord takes five updates in twenty seconds: a game that changes its
// presence all the time stays within that, and Discord never refuses one.
TEST_F(PresenceTest, ASessionLongUpdatingAtThePaceIsNeverRateLimited) {
    signInInteractively();
    constexpr int kUpdates = 3 * velmora_sim::kPresenceUpdatesPerWindow;
    for (int update = 0; update < kUpdates; ++update) {
        updatePresence("State " + std::to_string(update));
        pump();
        nextPresenceSlot();
    }
    EXPECT_EQ(velmora_sim::journalOf(Op::UpdateRichPresence).size(), size_t{kUpdates}) << "an update went twice";
    EXPECT_EQ(velmora_sim::lastActivity().value_or(velmora_sim::SubmittedActivity{}).details,
              "State " + std::to_string(kUpdates - 1));
    EXPECT_EQ(diagnostics->text(), "");
}

// An invite waits for the presence request in flight for five seconds at
// most; then it goes if the client can send it, and is told failed if not.
class InviteWait : public PresenceTest, public ::testing::WithParamInterface<bool> {};

TEST_P(InviteWait, EndsAfterFiveSecondsWhateverThePresenceDoes) {
    using namespace std::chrono_literals;
    bool const readyThen = GetParam();
    signInInteractively();
    showJoinableActivity();
    nextPresenceSlot();
    velmora_sim::holdCompletions(Op::UpdateRichPresence);
    showJoinableActivity();
    ASSERT_TRUE(sendInvite("310000000000000001"));
    if (!readyThen) {
        velmora_sim::queueStatus(discordpp::Client::Status::Reconnecting);
    }
    pump();
    advance(4800ms);
    pump();
    EXPECT_EQ(velmora_sim::journalOf(Op::SendActivityInvite).size(), 0U);
    EXPECT_EQ(pollInviteResult(), std::nullopt);

    advance(200ms);
    pump(2);
    EXPECT_EQ(velmora_sim::journalOf(Op::SendActivityInvite).size(), readyThen ? 1U : 0U);
    EXPECT_EQ(pollInviteResult(), readyThen ? "Discord sent the activity invite"
                                            : "Discord rejected the invite; check friendship and game joinability");

    // The presence answers at last: the invite had its outcome and does not go again.
    velmora_sim::releaseHeld(Op::UpdateRichPresence);
    pump(3);
    EXPECT_EQ(velmora_sim::journalOf(Op::SendActivityInvite).size(), readyThen ? 1U : 0U);
    EXPECT_EQ(pollInviteResult(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(WithTheClient, InviteWait, ::testing::Bool(),
                         [](auto const& test) { return test.param ? "Ready" : "NotReady"; });

}  // namespace
}  // namespace velmora_tests
