// What every poll the game makes must keep, checked as the answers arrive
// from many threads at once. Secrets are compared, never printed: a breach is
// only counted, by kind.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "lifecycle_generations.h"

namespace velmora_stress {

// A join secret that says in which client generation (see
// lifecycle_generations.h) it was queued and where it stands among all queued
// secrets: "g<generation>:<sequence>".
std::string joinSecretTag(uint64_t generation, uint64_t sequence);
struct JoinSecretTag {
    uint64_t generation;
    uint64_t sequence;
};
std::optional<JoinSecretTag> parseJoinSecretTag(std::string_view text);

class Invariants {
public:
    explicit Invariants(int gameThreads);

    // Each returns whether the answer keeps its promise; a breach is counted.
    bool statusLine(std::optional<std::u16string> const& text);
    bool refreshToken(std::string const& token);
    // Once each; and, for the secrets a thread polled within the steady
    // generation they were queued in, in the order they went in. The poll
    // happened between generations polledFrom and polledUntil.
    bool joinSecret(int gameThread, std::optional<std::string> const& text, uint64_t polledFrom, uint64_t polledUntil);
    bool inviteResult(std::u16string const& text);
    bool friendRecords(std::optional<std::vector<std::optional<std::u16string>>> const& records);

    // The tokens the game was handed, to compare with what the SDK issued.
    std::vector<std::string> refreshTokensTaken() const;
    std::vector<std::u16string> statusTextsSeen() const;
    // How many polled secrets the order was checked on.
    uint64_t joinSecretsOrdered() const;

    struct Breaches {
        uint64_t statusLine = 0;
        uint64_t refreshTokenTwice = 0;
        uint64_t joinSecretUnknown = 0;
        uint64_t joinSecretTwice = 0;
        uint64_t joinSecretOutOfOrder = 0;
        uint64_t inviteResult = 0;
        uint64_t friendRecords = 0;
        uint64_t total() const;
    };
    Breaches breaches() const;

private:
    mutable std::mutex mutex_;
    std::set<std::string> refreshTokens_;
    std::set<uint64_t> joinSequences_;
    std::vector<std::optional<JoinSecretTag>> lastInOrderSecret_;  // per game thread
    std::set<std::u16string> statusTexts_;
    uint64_t joinSecretsOrdered_ = 0;
    Breaches breaches_;
};

}  // namespace velmora_stress
