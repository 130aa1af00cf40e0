// SDK log lines that carry a token, code or verifier, as some SDK builds
// write them: on every sign-in road, what reaches standard error is the line
// with the secret blanked, also where a line carries it in no shape or only
// a piece of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/library_test.h"

namespace velmora_tests {
namespace {

using velmora_sim::Op;

struct SignInRoad {
    char const* name;
    std::function<void(LibraryTest& test)> walk;
};

void PrintTo(SignInRoad const& road, std::ostream* out) { *out << road.name; }

class SdkLogLines : public LibraryTest, public ::testing::WithParamInterface<SignInRoad> {
public:
    using LibraryTest::authorize;
    using LibraryTest::init;
    using LibraryTest::pump;
    using LibraryTest::status;
};

// Waits out a rate limit of a few milliseconds, pumping.
void pumpPastARetry(LibraryTest& test, int times) {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    static_cast<SdkLogLines&>(test).pump(times);
}

SignInRoad const kRoads[] = {
    {"InteractiveSignIn",
     [](LibraryTest& test) {
         auto& road = static_cast<SdkLogLines&>(test);
         ASSERT_TRUE(road.init());
         ASSERT_TRUE(road.authorize());
         road.pump(6);
     }},
    {"SavedTokenRestore",
     [](LibraryTest& test) {
         auto& road = static_cast<SdkLogLines&>(test);
         ASSERT_TRUE(road.init({}, velmora_sim::mintRefreshToken()));
         road.pump(5);
     }},
    {"RestoreTriedAgain",
     [](LibraryTest& test) {
         auto& road = static_cast<SdkLogLines&>(test);
         velmora_sim::scriptOutcome(Op::RefreshToken, velmora_sim::rateLimited(0.01F));
         ASSERT_TRUE(road.init({}, velmora_sim::mintRefreshToken()));
         road.pump();
         pumpPastARetry(test, 6);
     }},
    {"ExchangeTriedAgain",
     [](LibraryTest& test) {
         auto& road = static_cast<SdkLogLines&>(test);
         velmora_sim::scriptOutcome(Op::GetToken, velmora_sim::rateLimited(0.01F));
         ASSERT_TRUE(road.init());
         ASSERT_TRUE(road.authorize());
         road.pump(2);
         pumpPastARetry(test, 6);
     }},
    {"AbandonedSignInThenASecondClick",
     [](LibraryTest& test) {
         auto& road = static_cast<SdkLogLines&>(test);
         velmora_sim::scriptOutcome(Op::Authorize, velmora_sim::unanswered());
         ASSERT_TRUE(road.init());
         ASSERT_TRUE(road.authorize());
         road.pump();
         ASSERT_TRUE(road.authorize());
         road.pump(6);
     }},
};

TEST_P(SdkLogLines, ReachStandardErrorWithTheirSecretsBlanked) {
    velmora_sim::logSecrets(true);
    GetParam().walk(*this);
    EXPECT_EQ(status(), "Connected to Discord");
    std::string const written = diagnostics->text();
    EXPECT_NE(written.find("[DiscordSDK] GET /api/v10/users/@me Authorization: Bearer ****"), std::string::npos)
        << "the SDK's lines did not reach standard error";
    EXPECT_NE(written.find(R"("refresh_token": "****)"), std::string::npos);
    EXPECT_FALSE(containsIssuedSecret(written)) << "a token, code or verifier reached standard error";
}

// Whether text holds any issued secret whole, or any piece of 12 bytes of one.
bool holdsPieceOfIssuedSecret(std::string_view text) {
    constexpr size_t kPiece = 12;
    for (std::string const& secret : velmora_sim::issuedSecrets()) {
        for (size_t from = 0; from + std::min(kPiece, secret.size()) <= secret.size(); ++from) {
            if (text.find(std::string_view(secret).substr(from, kPiece)) != std::string_view::npos) {
                return true;
            }
        }
    }
    return false;
}

// The lines an SDK might write with a secret the library handled in no shape
// the library knows: the value alone, a piece of it at the start or the end,
// and the rest of it wrapped onto the next line. Each marked with what the
// forwarded line must still read.
struct LineWithoutShape {
    std::string logged;
    std::string forwarded;
};

std::vector<LineWithoutShape> linesWithoutShape(std::string const& secret) {
    std::string const head = secret.substr(0, 12);
    std::string const tail = secret.substr(secret.size() / 2);
    return {
        {"session " + secret + " resumed", "session " + std::string(secret.size(), '*') + " resumed"},
        {head + " was rotated", std::string(head.size(), '*') + " was rotated"},
        {"cache key " + secret.substr(1, 13), "cache key " + std::string(13, '*')},
        {tail + "&client_id=42", std::string(tail.size(), '*') + "&client_id=42"},
    };
}

TEST_P(SdkLogLines, NeverCarryAPieceOfASecretTheLibraryHandled) {
    velmora_sim::logSecrets(true);
    GetParam().walk(*this);
    ASSERT_EQ(status(), "Connected to Discord");
    std::vector<std::string> const issued = velmora_sim::issuedSecrets();
    ASSERT_FALSE(issued.empty());
    for (std::string const& secret : issued) {
        ASSERT_GE(secret.size(), 24U) << "an issued secret too short for the lines below";
        for (LineWithoutShape const& line : linesWithoutShape(secret)) {
            velmora_sim::emitLog(line.logged, discordpp::LoggingSeverity::Warning);
        }
    }
    std::string const written = diagnostics->text();
    EXPECT_FALSE(holdsPieceOfIssuedSecret(written)) << "a piece of a token, code or verifier reached standard error";
    for (std::string const& secret : issued) {
        for (LineWithoutShape const& line : linesWithoutShape(secret)) {
            EXPECT_NE(written.find("[DiscordSDK] " + line.forwarded + "\n"), std::string::npos)
                << "a line was not forwarded with only its secret blanked";
        }
    }
}

// A client's handled secrets go with it: a saved token Discord never issued
// (so not a secret of anyone's) is blanked by value while its client lives,
// and forwarded as it came once the client stopped or was replaced.
class HandledSecrets : public LibraryTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HandledSecrets, GoWithTheirClient) {
    bool const stoppedFirst = GetParam();
    std::string const savedToken = "a-saved-token-discord-never-issued";
    std::string const line = "session " + savedToken + " dropped";
    ASSERT_TRUE(init({}, savedToken));
    pump();
    velmora_sim::emitLog(line, discordpp::LoggingSeverity::Warning);
    if (stoppedFirst) {
        shutdown();
    }
    ASSERT_TRUE(init());
    velmora_sim::emitLog(line, discordpp::LoggingSeverity::Warning);
    EXPECT_EQ(diagnostics->text(), "[DiscordSDK] session " + std::string(savedToken.size(), '*') + " dropped\n" +
                                       "[DiscordSDK] " + line + "\n");
}

INSTANTIATE_TEST_SUITE_P(StoppedOrReplaced, HandledSecrets, ::testing::Bool(),
                         [](auto const& test) { return std::string(test.param ? "Stopped" : "Replaced"); });

INSTANTIATE_TEST_SUITE_P(EveryRoad, SdkLogLines, ::testing::ValuesIn(kRoads),
                         [](auto const& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace velmora_tests
