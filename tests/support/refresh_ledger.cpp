#include "support/refresh_ledger.h"

#include <gtest/gtest.h>

namespace velmora_tests {

namespace {
constexpr size_t kTokenLength = 40;
}

std::vector<std::string> issuedRefreshTokens(std::vector<std::string> const& issued,
                                             std::set<std::string> const& minted,
                                             std::vector<velmora_sim::Call> const& tokenUpdates) {
    std::vector<std::string> granted;
    for (std::string const& secret : issued) {
        if (secret.size() == kTokenLength && !minted.contains(secret)) {
            granted.push_back(secret);
        }
    }
    std::set<std::string> accessTokens;
    std::vector<std::string> refreshTokens;
    for (size_t at = 0; at + 1 < granted.size(); at += 2) {
        accessTokens.insert(granted[at]);
        refreshTokens.push_back(granted[at + 1]);
    }
    bool const paired = granted.size() % 2 == 0;
    for (velmora_sim::Call const& update : tokenUpdates) {
        if (!paired || !accessTokens.contains(update.args.at("token"))) {
            ADD_FAILURE() << "the simulator's issued secrets are not access and refresh tokens in pairs";
            return {};
        }
    }
    return refreshTokens;
}

size_t lostRefreshTokens(std::vector<std::string> const& issuedInOrder, std::set<std::string> const& handedOut) {
    size_t lost = issuedInOrder.size();
    for (size_t at = 0; at < issuedInOrder.size(); ++at) {
        if (handedOut.contains(issuedInOrder[at])) {
            lost = issuedInOrder.size() - at - 1;
        }
    }
    return lost;
}

}  // namespace velmora_tests
