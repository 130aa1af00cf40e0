// How GoogleTest shows the simulator's values in a test's parameters: by
// name, not as the bytes of an enumerator.
#pragma once

#include <ostream>

#include "velmora_sim.h"

namespace velmora_sim {

inline void PrintTo(Op op, std::ostream* out) { *out << opName(op); }

inline void PrintTo(ThrowKind kind, std::ostream* out) {
    *out << (kind == ThrowKind::Standard ? "a standard exception" : "another value");
}

}  // namespace velmora_sim
