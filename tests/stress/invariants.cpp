#include "invariants.h"

#include <algorithm>
#include <charconv>

#include "game_calls.h"
#include "presence/invites.h"
#include "session/status_texts.h"

namespace velmora_stress {
namespace {

namespace text = velmora_discord::status_text;

constexpr char const* kInviteTexts[] = {velmora_discord::invite_text::kInviteSent,
                                        velmora_discord::invite_text::kInviteRejected};

// The friends the simulated Discord lists by default that have a user.
constexpr size_t kDefaultFriendRecords = 3;

bool isOneOf(std::u16string const& text, auto const& texts) {
    return std::ranges::any_of(texts, [&text](char const* known) { return text == widened(known); });
}

std::optional<uint64_t> numberAt(std::string_view text) {
    uint64_t value = 0;
    auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::string joinSecretTag(uint64_t generation, uint64_t sequence) {
    return "g" + std::to_string(generation) + ":" + std::to_string(sequence);
}

std::optional<JoinSecretTag> parseJoinSecretTag(std::string_view text) {
    size_t const colon = text.find(':');
    if (text.empty() || text.front() != 'g' || colon == std::string_view::npos) {
        return std::nullopt;
    }
    auto const generation = numberAt(text.substr(1, colon - 1));
    auto const sequence = numberAt(text.substr(colon + 1));
    if (!generation || !sequence) {
        return std::nullopt;
    }
    return JoinSecretTag{*generation, *sequence};
}

uint64_t Invariants::Breaches::total() const {
    return statusLine + refreshTokenTwice + joinSecretUnknown + joinSecretTwice + joinSecretOutOfOrder + inviteResult +
           friendRecords;
}

Invariants::Invariants(int gameThreads) : lastInOrderSecret_(static_cast<size_t>(gameThreads)) {}

bool Invariants::statusLine(std::optional<std::u16string> const& text) {
    bool const known = text && isOneOf(*text, text::kEvery);
    std::lock_guard const lock(mutex_);
    if (text) {
        statusTexts_.insert(*text);
    }
    breaches_.statusLine += known ? 0 : 1;
    return known;
}

bool Invariants::refreshToken(std::string const& token) {
    std::lock_guard const lock(mutex_);
    bool const first = refreshTokens_.insert(token).second;
    breaches_.refreshTokenTwice += first ? 0 : 1;
    return first;
}

bool Invariants::joinSecret(int gameThread, std::optional<std::string> const& text, uint64_t polledFrom,
                            uint64_t polledUntil) {
    auto const tag = text ? parseJoinSecretTag(*text) : std::nullopt;
    std::lock_guard const lock(mutex_);
    if (!tag) {
        ++breaches_.joinSecretUnknown;
        return false;
    }
    if (!joinSequences_.insert(tag->sequence).second) {
        ++breaches_.joinSecretTwice;
        return false;
    }
    bool const withinItsGeneration =
        isSteady(tag->generation) && polledFrom == tag->generation && polledUntil == tag->generation;
    if (!withinItsGeneration) {
        return true;
    }
    // Sequence numbers grow in queueing order.
    ++joinSecretsOrdered_;
    auto& last = lastInOrderSecret_.at(static_cast<size_t>(gameThread));
    bool const inOrder = !last || last->generation != tag->generation || last->sequence < tag->sequence;
    last = tag;
    breaches_.joinSecretOutOfOrder += inOrder ? 0 : 1;
    return inOrder;
}

bool Invariants::inviteResult(std::u16string const& text) {
    bool const known = isOneOf(text, kInviteTexts);
    std::lock_guard const lock(mutex_);
    breaches_.inviteResult += known ? 0 : 1;
    return known;
}

bool Invariants::friendRecords(std::optional<std::vector<std::optional<std::u16string>>> const& records) {
    bool const wellFormed =
        records && (records->empty() || records->size() == kDefaultFriendRecords) &&
        std::ranges::all_of(*records, [](std::optional<std::u16string> const& record) {
            return record && (*record == u"[invalid Unicode]" || std::ranges::count(*record, u'\t') == 3);
        });
    std::lock_guard const lock(mutex_);
    breaches_.friendRecords += wellFormed ? 0 : 1;
    return wellFormed;
}

std::vector<std::string> Invariants::refreshTokensTaken() const {
    std::lock_guard const lock(mutex_);
    return {refreshTokens_.begin(), refreshTokens_.end()};
}

std::vector<std::u16string> Invariants::statusTextsSeen() const {
    std::lock_guard const lock(mutex_);
    return {statusTexts_.begin(), statusTexts_.end()};
}

uint64_t Invariants::joinSecretsOrdered() const {
    std::lock_guard const lock(mutex_);
    return joinSecretsOrdered_;
}

Invariants::Breaches Invariants::breaches() const {
    std::lock_guard const lock(mutex_);
    return breaches_;
}

}  // namespace velmora_stress
