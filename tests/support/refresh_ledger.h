// The refresh tokens the simulated Discord issued, told apart from the other
// secrets it lists, and how many of them the game lost. The pending slot
// holds one token and a newer one replaces an older one not yet taken, so a
// token the game never got counts as superseded only when a token issued
// after it was handed out; otherwise it is lost.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "velmora_sim.h"

namespace velmora_tests {

// The refresh tokens among issued (issuedSecrets(), in issue order), oldest
// first. Each grant lists its access token and then its refresh token, both
// 40 characters long; the minted tokens, saved by an earlier run, are left
// out, as are codes and verifiers, whose lengths differ. A token update
// (journalOf(Op::UpdateToken)) whose access token is not the first of a grant
// means the list has another shape: the test fails and the answer is empty.
std::vector<std::string> issuedRefreshTokens(std::vector<std::string> const& issued,
                                             std::set<std::string> const& minted,
                                             std::vector<velmora_sim::Call> const& tokenUpdates);

// How many of the issued tokens (oldest first) were newer than every token
// handed out.
size_t lostRefreshTokens(std::vector<std::string> const& issuedInOrder, std::set<std::string> const& handedOut);

}  // namespace velmora_tests
