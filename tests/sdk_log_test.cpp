// SDK log lines that carry a token, code or verifier, as some SDK builds
// write them: on every sign-in road, what reaches standard error is the line
// with the secret blanked.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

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

INSTANTIATE_TEST_SUITE_P(EveryRoad, SdkLogLines, ::testing::ValuesIn(kRoads),
                         [](auto const& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace velmora_tests
