#include "library_test.h"

#include <cstdio>

#include "bridge/base/due_work.h"

namespace velmora_tests {
namespace {

std::u16string utf16Of(std::string_view utf8) {
    std::u16string units;
    for (size_t at = 0; at < utf8.size();) {
        auto const lead = static_cast<unsigned char>(utf8[at]);
        size_t const length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        uint32_t codePoint = length == 1 ? lead : lead & (0x3FU >> (length - 1));
        for (size_t next = 1; next < length; ++next) {
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(utf8[at + next]) & 0x3FU);
        }
        if (codePoint >= 0x10000) {
            codePoint -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(codePoint));
        }
        at += length;
    }
    return units;
}

std::string utf8Of(std::u16string_view units) {
    std::string utf8;
    for (size_t at = 0; at < units.size(); ++at) {
        uint32_t codePoint = units[at];
        if (codePoint >= 0xD800 && codePoint < 0xDC00 && at + 1 < units.size()) {
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (units[++at] - 0xDC00U);
        }
        if (codePoint < 0x80) {
            utf8.push_back(static_cast<char>(codePoint));
        } else if (codePoint < 0x800) {
            utf8.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
            utf8.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
        } else if (codePoint < 0x10000) {
            utf8.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
            utf8.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
        } else {
            utf8.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
            utf8.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
        }
    }
    return utf8;
}

}  // namespace

LibraryTest::LibraryTest() {
    velmora_sim::reset();
    shutdown();
    takeRefreshToken();
}

LibraryTest::~LibraryTest() {
    shutdown();
    takeRefreshToken();
    std::string const written = diagnostics->text();
    diagnostics.reset();
    EXPECT_FALSE(containsIssuedSecret(written)) << "a token, code or verifier reached standard error";
    if (!containsIssuedSecret(written)) {
        std::fputs(written.c_str(), stderr);
    }
    velmora_sim::reset();
}

jstring LibraryTest::javaString(std::string_view utf8) { return jvm.newString(utf16Of(utf8)); }

std::optional<std::string> LibraryTest::utf8Of(jstring text) {
    if (text == nullptr) {
        return std::nullopt;
    }
    std::string const utf8 = velmora_tests::utf8Of(jvm.readString(text));
    env->DeleteLocalRef(text);
    return utf8;
}

bool LibraryTest::init(std::string_view launchCommand, std::optional<std::string> savedToken, jlong applicationId) {
    jstring const command = launchCommand.empty() ? nullptr : javaString(launchCommand);
    jstring const token = savedToken ? javaString(*savedToken) : nullptr;
    bool const started = VELMORA_NATIVE(nativeInit)(env, nullptr, applicationId, command, token) == JNI_TRUE;
    for (jstring const made : {command, token}) {
        if (made != nullptr) {
            env->DeleteLocalRef(made);
        }
    }
    return started;
}

void LibraryTest::pump(int times) {
    for (int run = 0; run < times; ++run) {
        VELMORA_NATIVE(nativeRunCallbacks)(env, nullptr);
    }
}

void LibraryTest::advance(std::chrono::milliseconds by) {
    velmora_discord::advanceDueClock(by);
    velmora_sim::advanceClock(by);
}

void LibraryTest::nextPresenceSlot() {
    advance(std::chrono::seconds(4));
    pump();
}

void LibraryTest::shutdown() { VELMORA_NATIVE(nativeShutdown)(env, nullptr); }

std::string LibraryTest::status() {
    return utf8Of(VELMORA_NATIVE(nativeSocialStatus)(env, nullptr)).value_or("<null>");
}

bool LibraryTest::authorize() { return VELMORA_NATIVE(nativeAuthorize)(env, nullptr) == JNI_TRUE; }

std::optional<std::string> LibraryTest::takeRefreshToken() {
    return utf8Of(VELMORA_NATIVE(nativeTakeRefreshToken)(env, nullptr));
}

std::optional<std::string> LibraryTest::pollInviteResult() {
    return utf8Of(VELMORA_NATIVE(nativePollInviteResult)(env, nullptr));
}

std::optional<std::string> LibraryTest::pollJoinSecret() {
    return utf8Of(VELMORA_NATIVE(nativePollJoinSecret)(env, nullptr));
}

bool LibraryTest::sendInvite(std::optional<std::string_view> userId) {
    jstring const id = userId ? javaString(*userId) : nullptr;
    bool const sent = VELMORA_NATIVE(nativeSendActivityInvite)(env, nullptr, id) == JNI_TRUE;
    if (id != nullptr) {
        env->DeleteLocalRef(id);
    }
    return sent;
}

std::optional<std::vector<std::string>> LibraryTest::friends() {
    jobjectArray const array = VELMORA_NATIVE(nativeGetFriends)(env, nullptr);
    if (array == nullptr) {
        return std::nullopt;
    }
    std::vector<std::string> records;
    for (auto const& element : jvm.readStringArray(array)) {
        records.push_back(element ? velmora_tests::utf8Of(*element) : "<null>");
    }
    env->DeleteLocalRef(array);
    return records;
}

void LibraryTest::signInInteractively() {
    ASSERT_TRUE(init());
    ASSERT_TRUE(authorize());
    // Authorize, exchange, update, then the three steps of the connection.
    pump(6);
    ASSERT_EQ(status(), "Connected to Discord");
}

void LibraryTest::askJoinableActivity(std::optional<std::string_view> details) {
    jstring const texts[] = {details ? javaString(*details) : nullptr, javaString("fleet-7"),
                             javaString("join-fleet-7")};
    VELMORA_NATIVE(nativeUpdatePresence)
    (env, nullptr, texts[0], nullptr, 0, nullptr, nullptr, nullptr, nullptr, texts[1], 1, 4, JNI_TRUE, texts[2]);
    for (jstring const text : texts) {
        if (text != nullptr) {
            env->DeleteLocalRef(text);
        }
    }
}

void LibraryTest::showJoinableActivity() {
    askJoinableActivity();
    pump();
}

void LibraryTest::updateDetails(std::string_view details) {
    jstring const text = javaString(details);
    VELMORA_NATIVE(nativeUpdatePresence)
    (env, nullptr, text, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, JNI_FALSE, nullptr);
    env->DeleteLocalRef(text);
}

bool containsIssuedSecret(std::string const& text) {
    for (std::string const& secret : velmora_sim::issuedSecrets()) {
        if (!secret.empty() && text.find(secret) != std::string::npos) {
            return true;
        }
    }
    return false;
}

size_t calls(velmora_sim::Op op) { return velmora_sim::journalOf(op).size(); }

std::string shownDetails() {
    return velmora_sim::lastActivity().value_or(velmora_sim::SubmittedActivity{}).details.value_or("");
}

}  // namespace velmora_tests
