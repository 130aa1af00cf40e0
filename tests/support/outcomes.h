// Outcomes of Discord's the tests script beyond the simulator's named ones.
#pragma once

#include <cstdint>

#include "velmora_sim.h"

namespace velmora_tests {

// An HTTP failure with this status, retryable or not, asking for a wait of
// retryAfter seconds (none at 0).
inline velmora_sim::Outcome httpError(int32_t status, bool retryable, float retryAfter = 0) {
    return velmora_sim::Outcome{.failWith = discordpp::ErrorType::HTTPError,
                                .httpStatus = status,
                                .retryable = retryable,
                                .retryAfter = retryAfter};
}

}  // namespace velmora_tests
