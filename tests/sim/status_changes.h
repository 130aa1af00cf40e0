// A signed-in client whose status changes a test reads back, step by step,
// as its status callback saw them. Tokens stay in the fixture, unprinted.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "velmora_sim.h"

namespace velmora_sim_tests {

using discordpp::Client;

struct StatusChange {
    Client::Status status;
    Client::Error error = Client::Error::None;
    int32_t detail = 0;

    bool operator==(StatusChange const&) const = default;
};

inline void PrintTo(StatusChange const& change, std::ostream* out) {
    *out << "{status " << static_cast<int>(change.status) << ", error " << static_cast<int>(change.error) << ", detail "
         << change.detail << "}";
}

using Walk = std::vector<StatusChange>;

inline constexpr uint64_t kAppId = 1234567890123456789;
inline constexpr StatusChange kConnecting{Client::Status::Connecting};
inline constexpr StatusChange kConnected{Client::Status::Connected};
inline constexpr StatusChange kReady{Client::Status::Ready};
inline constexpr StatusChange kReconnecting{Client::Status::Reconnecting};
inline constexpr StatusChange kDisconnecting{Client::Status::Disconnecting};
inline constexpr StatusChange kDisconnected{Client::Status::Disconnected};
inline constexpr StatusChange kConnectionFailed{Client::Status::Disconnected, Client::Error::ConnectionFailed};
// Discord's gateway closes a connection whose token fails with 4004.
inline constexpr StatusChange kAuthenticationClosed{Client::Status::Disconnected, Client::Error::UnexpectedClose, 4004};

inline void pump(int times = 1) {
    for (int i = 0; i < times; ++i) {
        Discord_RunCallbacks();
    }
}

class StatusChangesTest : public ::testing::Test {
protected:
    struct TokenPair {
        std::string accessToken;
        std::string refreshToken;
    };

    void SetUp() override {
        velmora_sim::reset();
        client_.SetStatusChangedCallback([this](Client::Status status, Client::Error error, int32_t detail) {
            seen_.push_back({status, error, detail});
        });
    }
    void TearDown() override { velmora_sim::reset(); }

    // reset() leaves a client's status as it was; each case starts Disconnected.
    void startAfresh() {
        velmora_sim::reset();
        velmora_sim::forceStatus(Client::Status::Disconnected);
        seen_.clear();
    }

    // What the status callback saw since the last call, after this many more pumps.
    Walk changesAfter(int pumps) {
        pump(pumps);
        return std::exchange(seen_, {});
    }

    TokenPair refresh(std::string const& refreshToken) {
        TokenPair pair;
        client_.RefreshToken(
            kAppId, refreshToken,
            [&pair](discordpp::ClientResult, std::string accessToken, std::string newRefreshToken, auto&&...) {
                pair = {std::move(accessToken), std::move(newRefreshToken)};
            });
        pump();
        return pair;
    }

    discordpp::ErrorType updateToken(std::string const& accessToken) {
        discordpp::ErrorType error = discordpp::ErrorType::ClientDestroyed;
        client_.UpdateToken(discordpp::AuthorizationTokenType::Bearer, accessToken,
                            [&error](discordpp::ClientResult result) { error = result.Type(); });
        pump();
        return error;
    }

    // A fresh pair from a saved refresh token, the access token accepted.
    TokenPair signIn() {
        TokenPair const pair = refresh(velmora_sim::mintRefreshToken());
        EXPECT_EQ(updateToken(pair.accessToken), discordpp::ErrorType::None);
        return pair;
    }

    void connect() {
        seen_.clear();
        client_.Connect();
        ASSERT_EQ(changesAfter(3), (Walk{kConnecting, kConnected, kReady}));
    }

    void signInAndConnect() {
        signIn();
        connect();
    }

    // A case of a table: afresh, signed in, then where the case puts the
    // client; what the status callback saw meanwhile is forgotten.
    TokenPair startSignedIn(std::function<void()> const& arrange) {
        startAfresh();
        TokenPair const pair = signIn();
        arrange();
        seen_.clear();
        return pair;
    }

    Client client_;
    Walk seen_;
};

}  // namespace velmora_sim_tests
