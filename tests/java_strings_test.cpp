// The string conversions against the fake JNIEnv: the shared table, and what
// only a fake can show (failing JNI calls, the calls made, references left).
#include "bridge/jni/java_strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <stdexcept>

#include "bridge/base/utf8.h"
#include "bridge/base/wipe.h"
#include "conversion_table.h"
#include "fake_jni.h"
#include "hex.h"

namespace velmora_discord {
namespace {

using namespace std::string_literals;
using velmora_fake_jni::FakeJvm;
using velmora_fake_jni::Fn;
using velmora_tests::conversionTable;
using velmora_tests::hexOf;
using velmora_tests::ToJavaCase;
using velmora_tests::ToUtf8Case;

constexpr char16_t kInvalidUnicode[] = u"[invalid Unicode]";

class StringsTest : public ::testing::Test {
protected:
    FakeJvm jvm;
    JNIEnv* env = jvm.env();
};

template <class Case>
std::string lineName(::testing::TestParamInfo<Case> const& info) {
    return "line" + std::to_string(info.param.line);
}

bool allZero(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char byte) { return byte == '\0'; });
}

class ToJavaUtf16Table : public StringsTest, public ::testing::WithParamInterface<ToJavaCase> {};

TEST_P(ToJavaUtf16Table, MakesTheListedString) {
    ToJavaCase const& entry = GetParam();
    jstring const made = toJavaUtf16(env, entry.bytes);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(jvm.readString(made), entry.units.value_or(kInvalidUnicode));
    EXPECT_EQ(jvm.liveLocalRefs(), 1);
    EXPECT_EQ(jvm.pendingException(), std::nullopt);
    if (entry.bytes.empty()) {
        EXPECT_EQ(jvm.calls(Fn::NewString), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(ConversionCases, ToJavaUtf16Table, ::testing::ValuesIn(conversionTable().toJava),
                         lineName<ToJavaCase>);

class JstrToUtf8Table : public StringsTest, public ::testing::WithParamInterface<ToUtf8Case> {};

TEST_P(JstrToUtf8Table, ReadsTheListedBytes) {
    ToUtf8Case const& entry = GetParam();
    jstring const text = entry.units ? jvm.newString(*entry.units) : nullptr;
    EXPECT_EQ(hexOf(jstrToUtf8(env, text)), hexOf(entry.bytes));
    EXPECT_EQ(jvm.heldStringBuffers(), 0);
    EXPECT_EQ(jvm.pendingException(), std::nullopt);
    if (!entry.units) {
        EXPECT_EQ(jvm.totalCalls(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(ConversionCases, JstrToUtf8Table, ::testing::ValuesIn(conversionTable().toUtf8),
                         lineName<ToUtf8Case>);

TEST_F(StringsTest, JstrToUtf8WithoutAnEnvIsEmpty) {
    EXPECT_EQ(jstrToUtf8(nullptr, jvm.newString(u"text")), "");
    EXPECT_EQ(jvm.totalCalls(), 0);
}

TEST_F(StringsTest, JstrToUtf8ThrowsAndLeavesTheExceptionPendingWhenTheVirtualMachineFails) {
    jstring const text = jvm.newString(u"text");
    jvm.resetCalls();
    jvm.failNext(Fn::GetStringUTFRegion);
    EXPECT_THROW(jstrToUtf8(env, text), JavaExceptionPending);
    EXPECT_EQ(jvm.pendingException(), "java/lang/StringIndexOutOfBoundsException");
    EXPECT_EQ(jvm.totalCalls(), 2);  // GetStringLength, then the failing region
}

// A pattern of every kind of conversion, its UTF-8, and how often it repeats:
// either side of the most units converted on the stack.
class JstrToUtf8LongText : public StringsTest, public ::testing::WithParamInterface<int> {};

TEST_P(JstrToUtf8LongText, ConvertsLikeAShortOne) {
    std::u16string const pattern = u"a\0\u00E9\U0001F600\xD800"s;
    std::string const patternBytes = "a\0\xC3\xA9\xF0\x9F\x98\x80\xEF\xBF\xBD"s;
    std::u16string units;
    std::string expected;
    for (int repeat = 0; repeat < GetParam(); ++repeat) {
        units += pattern;
        expected += patternBytes;
    }
    std::string const made = jstrToUtf8(env, jvm.newString(units));
    auto const [differs, _] = std::mismatch(made.begin(), made.end(), expected.begin(), expected.end());
    EXPECT_EQ(made.size(), expected.size());
    EXPECT_EQ(differs, made.end()) << "differs from byte " << (differs - made.begin());
}

// 6 units a pattern: 1020 and 1026 units either side of 1024, then far beyond.
INSTANTIATE_TEST_SUITE_P(StringsTest, JstrToUtf8LongText, ::testing::Values(170, 171, 5000));

// ASCII runs of one to nine bytes, each followed by a character of another
// length (U+0000 among them), so that runs begin and end at every place of a
// word: every cut of the text is decoded, also with an ill-formed end. A cut
// inside a character leaves it ill-formed.
TEST_F(StringsTest, ToJavaUtf16DecodesEveryCutOfMixedText) {
    struct Character {
        std::string bytes;
        std::u16string units;
    };
    Character const others[] = {
        {"\xC3\xA9", u"\u00E9"}, {"\xE2\x82\xAC", u"\u20AC"}, {"\xF0\x9F\x98\x80", u"\U0001F600"}, {"\0"s, u"\0"s}};
    std::string bytes;
    std::map<size_t, std::u16string> decodedAtBoundary = {{0, u""}};
    auto const append = [&](Character const& character) {
        std::u16string units = decodedAtBoundary.rbegin()->second + character.units;
        bytes += character.bytes;
        decodedAtBoundary.emplace(bytes.size(), std::move(units));
    };
    for (size_t round = 0; round < 3; ++round) {
        for (size_t run = 1; run <= 9; ++run) {
            for (size_t letter = 0; letter < run; ++letter) {
                char const ascii = static_cast<char>('a' + letter);
                append({std::string(1, ascii), std::u16string(1, static_cast<char16_t>(ascii))});
            }
            append(others[(round + run) % std::size(others)]);
        }
    }
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
        auto const boundary = decodedAtBoundary.find(cut);
        for (std::string const& ending : {""s, "\xFF"s, "\xE2\x82"s}) {
            std::string const text = bytes.substr(0, cut) + ending;
            jstring const made = toJavaUtf16(env, text);
            ASSERT_NE(made, nullptr);
            bool const wellFormed = boundary != decodedAtBoundary.end() && ending.empty();
            EXPECT_EQ(jvm.readString(made), wellFormed ? boundary->second : kInvalidUnicode) << hexOf(text);
            env->DeleteLocalRef(made);
        }
    }
}

struct FailingCall {
    std::string bytes;
    Fn failing;
};

// Cases print as their bytes, which also names the discovered tests.
void PrintTo(FailingCall const& entry, std::ostream* out) {
    *out << hexOf(entry.bytes) << " with " << velmora_fake_jni::nameOf(entry.failing) << " failing";
}

class ConversionsWhenJniFails : public StringsTest, public ::testing::WithParamInterface<FailingCall> {};

// The leak, if any, is ASan's to report.
TEST_P(ConversionsWhenJniFails, ReturnNullAndLeaveNoReference) {
    for (auto const convert : {toJavaUtf16, sdkBytesToJava}) {
        jvm.failNext(GetParam().failing);
        EXPECT_EQ(convert(env, GetParam().bytes), nullptr);
        EXPECT_EQ(jvm.liveLocalRefs(), 0);
        jvm.clearPendingException();
    }
    EXPECT_EQ(jvm.calls(GetParam().failing), 2);
}

INSTANTIATE_TEST_SUITE_P(StringsTest, ConversionsWhenJniFails,
                         ::testing::Values(FailingCall{"abc", Fn::NewStringUTF}, FailingCall{"", Fn::NewStringUTF},
                                           FailingCall{"\xFF", Fn::NewStringUTF},
                                           FailingCall{"\xF0\x9F\x98\x80", Fn::NewString},
                                           FailingCall{"x\xF0\x9F\x98\x80y", Fn::NewString}));

struct ModifiedUtf8Case {
    std::string bytes;
    bool accepted;
};

void PrintTo(ModifiedUtf8Case const& entry, std::ostream* out) {
    *out << hexOf(entry.bytes) << (entry.accepted ? " accepted" : " refused");
}

class IsModifiedUtf8 : public ::testing::TestWithParam<ModifiedUtf8Case> {};

TEST_P(IsModifiedUtf8, JudgesTheBytesUpToTheFirstZero) {
    EXPECT_EQ(isModifiedUtf8(GetParam().bytes), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(
    StringsTest, IsModifiedUtf8,
    ::testing::Values(ModifiedUtf8Case{"", true}, ModifiedUtf8Case{"abc", true}, ModifiedUtf8Case{"\xC0\x80", true},
                      ModifiedUtf8Case{"caf\xC3\xA9", true}, ModifiedUtf8Case{"\xDF\xBF", true},
                      ModifiedUtf8Case{"\xE2\x82\xAC", true}, ModifiedUtf8Case{"\xEF\xBF\xBF", true},
                      ModifiedUtf8Case{"\xED\xA0\xBD\xED\xB8\x80", true}, ModifiedUtf8Case{"\xED\xA0\x80", true},
                      ModifiedUtf8Case{"ok\0\xFF"s, true}, ModifiedUtf8Case{"\xF0\x9F\x98\x80", false},
                      ModifiedUtf8Case{"\xC0\x81", false}, ModifiedUtf8Case{"\xC0", false},
                      ModifiedUtf8Case{"\xC0\0"s, false}, ModifiedUtf8Case{"\xC1\xBF", false},
                      ModifiedUtf8Case{"\xE0\x80\x80", false}, ModifiedUtf8Case{"\xE0\x9F\xBF", false},
                      ModifiedUtf8Case{"\x80", false}, ModifiedUtf8Case{"a\xBF", false},
                      ModifiedUtf8Case{"\xC3", false}, ModifiedUtf8Case{"\xC3\x41", false},
                      ModifiedUtf8Case{"\xE2\x82", false}, ModifiedUtf8Case{"\xE2\x82\x41", false},
                      ModifiedUtf8Case{"\xF5\x80\x80\x80", false}, ModifiedUtf8Case{"\xFF", false}));

enum class Route { NewStringUtfAsGiven, Decoded, Replaced };

struct SdkBytesCase {
    std::string bytes;
    std::u16string expected;
    Route route;
};

void PrintTo(SdkBytesCase const& entry, std::ostream* out) { *out << hexOf(entry.bytes); }

class SdkBytesToJava : public StringsTest, public ::testing::WithParamInterface<SdkBytesCase> {};

TEST_P(SdkBytesToJava, DeliversTheCharactersBeforeAnyZeroByte) {
    SdkBytesCase const& entry = GetParam();
    jstring const made = sdkBytesToJava(env, entry.bytes);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(jvm.readString(made), entry.expected);
    EXPECT_EQ(jvm.liveLocalRefs(), 1);
    switch (entry.route) {
        case Route::NewStringUtfAsGiven:
            EXPECT_EQ(jvm.calls(Fn::NewStringUTF), 1);
            EXPECT_EQ(jvm.calls(Fn::NewString), 0);
            break;
        case Route::Decoded:
            EXPECT_EQ(jvm.calls(Fn::NewString), 1);
            break;
        case Route::Replaced:
            break;
    }
}

// C0 80 and a lone surrogate reach Java only through NewStringUTF, which is
// how these cases show the bytes went there unchanged.
INSTANTIATE_TEST_SUITE_P(StringsTest, SdkBytesToJava,
                         ::testing::Values(SdkBytesCase{"", u"", Route::NewStringUtfAsGiven},
                                           SdkBytesCase{"caf\xC3\xA9", u"caf\u00E9", Route::NewStringUtfAsGiven},
                                           SdkBytesCase{"a\xC0\x80\x62", u"a\0b"s, Route::NewStringUtfAsGiven},
                                           SdkBytesCase{"\xED\xA0\x80", u"\xD800", Route::NewStringUtfAsGiven},
                                           SdkBytesCase{"\xED\xA0\xBD\xED\xB8\x80", u"\U0001F600",
                                                        Route::NewStringUtfAsGiven},
                                           SdkBytesCase{"ab\0cd"s, u"ab", Route::NewStringUtfAsGiven},
                                           SdkBytesCase{"ab\0\xFF"s, u"ab", Route::NewStringUtfAsGiven},
                                           SdkBytesCase{"\xF0\x9F\x98\x80", u"\U0001F600", Route::Decoded},
                                           SdkBytesCase{"x\xF4\x8F\xBF\xBFy", u"x\U0010FFFFy", Route::Decoded},
                                           SdkBytesCase{"\xF0\x9F\x98\x80\0\xFF"s, u"\U0001F600", Route::Decoded},
                                           SdkBytesCase{"\xFF", kInvalidUnicode, Route::Replaced},
                                           SdkBytesCase{"\xC3\x41", kInvalidUnicode, Route::Replaced},
                                           SdkBytesCase{"\xC0\x81", kInvalidUnicode, Route::Replaced},
                                           SdkBytesCase{"ok\xF0\x9F\x98", kInvalidUnicode, Route::Replaced}));

TEST(Wipe, ZeroesEveryByteAndKeepsTheLength) {
    for (std::string secret : {"refresh-token-stand-in"s, ""s, std::string(4096, 'x')}) {
        size_t const length = secret.size();
        wipe(secret);
        EXPECT_EQ(secret.size(), length);
        EXPECT_TRUE(allZero(secret));
    }
}

// A way a string keeps bytes of a secret it held beyond its size: in its
// inline (small-string) buffer or in a heap buffer it keeps.
struct Leftover {
    char const* how;
    std::string secret;
    void (*leave)(std::string& text);
};

void PrintTo(Leftover const& entry, std::ostream* out) { *out << entry.how; }

class WipeLeftovers : public ::testing::TestWithParam<Leftover> {};

TEST_P(WipeLeftovers, ZeroEveryByteTheSecretOccupied) {
    std::string text = GetParam().secret;
    GetParam().leave(text);
    size_t const length = text.size();
    wipe(text);
    EXPECT_EQ(text.size(), length);
    EXPECT_TRUE(allZero(std::string_view(text.data(), text.capacity())));
}

INSTANTIATE_TEST_SUITE_P(
    Wipe, WipeLeftovers,
    ::testing::Values(Leftover{"a short secret moved out", "12-byte-tokn",
                               [](std::string& text) { std::string const taken = std::move(text); }},
                      Leftover{"a short secret shortened", "12-byte-tokn", [](std::string& text) { text.resize(2); }},
                      Leftover{"a long secret cleared", "refresh-token-stand-in-of-forty-bytes-xx",
                               [](std::string& text) { text.clear(); }},
                      Leftover{"a long secret overwritten by a shorter text",
                               "refresh-token-stand-in-of-forty-bytes-xx", [](std::string& text) { text = "ab"; }}));

TEST(WipeOnExit, WipesOnEveryWayOutOfTheScope) {
    std::string leftNormally = "code-stand-in";
    { WipeOnExit const guard(leftNormally); }
    std::string leftByThrow = "verifier-stand-in";
    try {
        WipeOnExit const guard(leftByThrow);
        throw std::runtime_error("unwinding");
    } catch (std::runtime_error const&) {
    }
    EXPECT_EQ(leftNormally.size(), 13U);
    EXPECT_TRUE(allZero(leftNormally));
    EXPECT_EQ(leftByThrow.size(), 17U);
    EXPECT_TRUE(allZero(leftByThrow));
}

}  // namespace
}  // namespace velmora_discord
