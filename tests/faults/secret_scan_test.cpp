// No block the library frees holds a refresh token, authorization code or
// verifier: each native call and pump of the sign-in roads runs with its
// frees recorded, and once the road is walked every recorded block is
// searched for the secrets the simulated Discord issued. Access tokens are
// left out: the binding's UpdateToken takes its token by value, and the
// caller, the library, destroys that parameter after the call, so no wipe
// of the library's can reach it. Each road runs with the simulator's own
// secrets, longer than a string's inline buffer, and with refresh tokens and
// codes scripted 12 and 10 bytes long, short enough for one.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "counting_allocator.h"
#include "freed_blocks.h"
#include "paused_jni.h"
#include "support/library_test.h"

namespace velmora_faults {
namespace {

using velmora_sim::Op;

constexpr char kShortCode[] = "code-10-by";
constexpr char kShortRefreshToken[] = "rt-12-bytes!";
constexpr char kNewerRefreshToken[] = "rt-12-newer!";
// Authorize's answer, the code exchange, the token update, then Connecting, Connected, Ready.
constexpr int kSignInPumps = 6;
// The refresh's answer, the token update, then the three steps of the connection.
constexpr int kRestorePumps = 5;
// Longer than the wait a rate limit of 10 ms asks for.
constexpr std::chrono::milliseconds kPastTheRetry{30};

// What the library promises to wipe: every secret issued but the access tokens.
std::vector<std::string> secretsTheLibraryWipes() {
    std::vector<std::string> accessTokens;
    for (velmora_sim::Call const& update : velmora_sim::journalOf(Op::UpdateToken)) {
        accessTokens.push_back(update.args.at("token"));
    }
    std::vector<std::string> secrets;
    for (std::string const& secret : velmora_sim::issuedSecrets()) {
        if (std::find(accessTokens.begin(), accessTokens.end(), secret) == accessTokens.end()) {
            secrets.push_back(secret);
        }
    }
    return secrets;
}

class SecretScanTest : public velmora_tests::LibraryTest {
public:
    SecretScanTest() { allocations::zeroFillNewBlocks(true); }
    ~SecretScanTest() override { allocations::zeroFillNewBlocks(false); }

    using LibraryTest::init;
    using LibraryTest::pump;
    using LibraryTest::signInInteractively;
    using LibraryTest::takeRefreshToken;

    // One native call, its frees recorded as a step of the road.
    void step(std::string label, std::function<void()> const& call) {
        labels_.push_back(std::move(label));
        freed_.record(static_cast<int>(labels_.size()), call);
    }

    void initRecorded(std::optional<std::string> const& savedToken = std::nullopt) {
        jstring const command = javaString("velmora://launch");
        jstring const token = savedToken ? javaString(*savedToken) : nullptr;
        step("nativeInit", [&] {
            VELMORA_NATIVE(nativeInit)(nativeEnv_, nullptr, velmora_tests::kApplicationId, command, token);
        });
        env->DeleteLocalRef(command);
        if (token != nullptr) {
            env->DeleteLocalRef(token);
        }
    }

    void authorizeRecorded() {
        step("nativeAuthorize", [this] { VELMORA_NATIVE(nativeAuthorize)(nativeEnv_, nullptr); });
    }

    void pumpRecorded(int times) {
        for (int run = 1; run <= times; ++run) {
            step("nativeRunCallbacks #" + std::to_string(run), [this] {
                VELMORA_NATIVE(nativeRunCallbacks)(nativeEnv_, nullptr);
            });
        }
    }

    void takeRefreshTokenRecorded() {
        jstring token = nullptr;
        step("nativeTakeRefreshToken", [&] { token = VELMORA_NATIVE(nativeTakeRefreshToken)(nativeEnv_, nullptr); });
        ASSERT_NE(token, nullptr);
        env->DeleteLocalRef(token);
    }

    void shutdownRecorded() {
        step("nativeShutdown", [this] { VELMORA_NATIVE(nativeShutdown)(nativeEnv_, nullptr); });
    }

    // Scripts the next answer of op to carry this short code or refresh
    // token, in a road walked with short secrets; otherwise the simulator's
    // own, which are longer than any inline buffer.
    void issueShort(Op op, char const* text) {
        if (shortSecrets) {
            velmora_sim::Outcome outcome;
            outcome.overrideText = text;
            velmora_sim::scriptOutcome(op, outcome);
        }
    }

    // A connected session whose refresh token waits in the pending slot.
    void signedInWithATokenPending() {
        issueShort(Op::GetToken, kShortRefreshToken);
        signInInteractively();
    }

    // After the road: the blocks of each step that held a secret, as counts.
    void expectNoSecretInAFreedBlock() {
        std::vector<std::string> const secrets = secretsTheLibraryWipes();
        for (size_t step = 1; step <= labels_.size(); ++step) {
            int const number = static_cast<int>(step);
            EXPECT_EQ(freed_.blocksHoldingAnyOf(number, secrets), 0U)
                << labels_[step - 1] << " freed blocks holding one of the " << secrets.size()
                << " refresh tokens, codes and verifiers issued (" << freed_.blocksRecorded(number) << " blocks freed)";
        }
    }

    bool shortSecrets = false;

private:
    PausedJniEnv pausedEnv_{env};
    JNIEnv* nativeEnv_ = pausedEnv_.get();
    FreedBlocks freed_;
    std::vector<std::string> labels_;
};

struct SignInRoad {
    char const* name;
    void (*setUp)(SecretScanTest& test);  // not recorded
    void (*walk)(SecretScanTest& test);   // recorded, step by step
};

void PrintTo(SignInRoad const& road, std::ostream* out) { *out << road.name; }

enum class Secrets { Short, Simulators };

void PrintTo(Secrets secrets, std::ostream* out) {
    *out << (secrets == Secrets::Short ? "short secrets" : "the simulator's secrets");
}

using RoadCase = std::tuple<SignInRoad, Secrets>;

class SignInRoads : public SecretScanTest, public ::testing::WithParamInterface<RoadCase> {};

TEST_P(SignInRoads, FreeNoBlockHoldingASecret) {
    shortSecrets = std::get<Secrets>(GetParam()) == Secrets::Short;
    std::get<SignInRoad>(GetParam()).setUp(*this);
    std::get<SignInRoad>(GetParam()).walk(*this);
    expectNoSecretInAFreedBlock();
}

SignInRoad const kRoads[] = {
    {"InteractiveSignIn",
     [](SecretScanTest& test) {
         test.issueShort(Op::Authorize, kShortCode);
         test.issueShort(Op::GetToken, kShortRefreshToken);
     },
     [](SecretScanTest& test) {
         test.initRecorded();
         test.authorizeRecorded();
         test.pumpRecorded(kSignInPumps);
     }},
    {"SavedTokenRestore", [](SecretScanTest& test) { test.issueShort(Op::RefreshToken, kShortRefreshToken); },
     [](SecretScanTest& test) {
         test.initRecorded(velmora_sim::mintRefreshToken());
         test.pumpRecorded(kRestorePumps);
     }},
    {"TakeRefreshToken", [](SecretScanTest& test) { test.signedInWithATokenPending(); },
     [](SecretScanTest& test) { test.takeRefreshTokenRecorded(); }},
    {"NewerRefreshTokenReplacesThePendingOne",
     [](SecretScanTest& test) {
         test.issueShort(Op::RefreshToken, kShortRefreshToken);
         ASSERT_TRUE(test.init({}, velmora_sim::mintRefreshToken()));
         test.pump(kRestorePumps);
         // Reconnecting lets the player sign in again.
         velmora_sim::queueStatus(discordpp::Client::Status::Reconnecting);
         test.pump();
         test.issueShort(Op::GetToken, kNewerRefreshToken);
     },
     [](SecretScanTest& test) {
         test.authorizeRecorded();
         test.pumpRecorded(kSignInPumps);
     }},
    {"NativeInitEmptiesThePendingSlot", [](SecretScanTest& test) { test.signedInWithATokenPending(); },
     [](SecretScanTest& test) { test.initRecorded(); }},
    {"Shutdown", [](SecretScanTest& test) { test.signedInWithATokenPending(); },
     [](SecretScanTest& test) { test.shutdownRecorded(); }},
    {"RestoreTriedAgainAfterARateLimit",
     [](SecretScanTest& test) {
         velmora_sim::scriptOutcome(Op::RefreshToken, velmora_sim::rateLimited(0.01F));
         test.issueShort(Op::RefreshToken, kShortRefreshToken);
     },
     [](SecretScanTest& test) {
         test.initRecorded(velmora_sim::mintRefreshToken());
         test.pumpRecorded(1);
         std::this_thread::sleep_for(kPastTheRetry);
         test.pumpRecorded(1 + kRestorePumps);
     }},
    {"ExchangeTriedAgainAfterAnOutage",
     [](SecretScanTest& test) {
         test.issueShort(Op::Authorize, kShortCode);
         velmora_sim::scriptOutcome(Op::GetToken, velmora_sim::rateLimited(0.01F));
         test.issueShort(Op::GetToken, kShortRefreshToken);
     },
     [](SecretScanTest& test) {
         test.initRecorded();
         test.authorizeRecorded();
         test.pumpRecorded(2);
         std::this_thread::sleep_for(kPastTheRetry);
         test.pumpRecorded(1 + kSignInPumps - 1);
     }},
    {"RetryDroppedByANewStart",
     [](SecretScanTest& test) {
         velmora_sim::scriptOutcome(Op::RefreshToken, velmora_sim::rateLimited(60));
         ASSERT_TRUE(test.init({}, velmora_sim::mintRefreshToken()));
         test.pump();
     },
     [](SecretScanTest& test) { test.initRecorded(); }},
    {"ClosedSessionRestoredWithTheLibrarysToken",
     [](SecretScanTest& test) {
         test.signedInWithATokenPending();
         test.takeRefreshToken();
         test.issueShort(Op::RefreshToken, kNewerRefreshToken);
     },
     [](SecretScanTest& test) {
         velmora_sim::revokeAccessTokens();
         test.pumpRecorded(1 + kRestorePumps);
         test.takeRefreshTokenRecorded();
     }},
    {"ExpiringTokenRenewed",
     [](SecretScanTest& test) {
         test.signedInWithATokenPending();
         test.issueShort(Op::RefreshToken, kNewerRefreshToken);
     },
     [](SecretScanTest& test) {
         velmora_sim::signalTokenExpiring();
         test.pumpRecorded(3);
         test.takeRefreshTokenRecorded();
     }},
    {"ShutdownWipesTheLibrarysToken",
     [](SecretScanTest& test) {
         test.signedInWithATokenPending();
         test.takeRefreshToken();
     },
     [](SecretScanTest& test) { test.shutdownRecorded(); }},
    {"AbandonedSignIn",
     [](SecretScanTest& test) {
         velmora_sim::scriptOutcome(Op::Authorize, velmora_sim::unanswered());
         test.issueShort(Op::Authorize, kShortCode);
         test.issueShort(Op::GetToken, kShortRefreshToken);
     },
     [](SecretScanTest& test) {
         test.initRecorded();
         test.authorizeRecorded();
         test.pumpRecorded(2);
         test.authorizeRecorded();
         test.pumpRecorded(kSignInPumps);
     }},
};

INSTANTIATE_TEST_SUITE_P(EveryRoad, SignInRoads,
                         ::testing::Combine(::testing::ValuesIn(kRoads),
                                            ::testing::Values(Secrets::Short, Secrets::Simulators)),
                         [](auto const& test) {
                             return std::string(std::get<SignInRoad>(test.param).name) +
                                    (std::get<Secrets>(test.param) == Secrets::Short ? "_ShortSecrets"
                                                                                     : "_SimulatorsSecrets");
                         });

// The scan itself: it sees a secret in a block this executable frees, and
// leaves out the blocks the simulator frees, which do hold secrets.
TEST_F(SecretScanTest, SeesASecretTheExecutableFreesUnwiped) {
    std::string const secret = velmora_sim::mintRefreshToken();
    FreedBlocks freed;
    freed.record(1, [&] { std::string const copy = secret; });
    EXPECT_EQ(freed.blocksHoldingAnyOf(1, {secret}), 1U);
}

TEST_F(SecretScanTest, LeavesOutTheSimulatorsOwnCopies) {
    signInInteractively();
    std::vector<std::string> const secrets = velmora_sim::issuedSecrets();
    FreedBlocks everyBlock(FreedBlocks::Whose::Anyone);
    FreedBlocks libraryBlocks;
    everyBlock.record(1, [] { velmora_sim::clearJournal(); });
    signInInteractively();
    libraryBlocks.record(1, [] { velmora_sim::clearJournal(); });
    EXPECT_GT(everyBlock.blocksHoldingAnyOf(1, secrets), 0U);
    EXPECT_EQ(libraryBlocks.blocksRecorded(1), 0U);
}

}  // namespace
}  // namespace velmora_faults
