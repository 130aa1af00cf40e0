#pragma once

#include <cstdio>
#include <cstdlib>

namespace velmora_fuzz {

// Ends the run as a finding; libFuzzer keeps the input that caused it.
[[noreturn]] inline void mismatch(char const* what) {
    std::fprintf(stderr, "mismatch: %s\n", what);
    std::abort();
}

}  // namespace velmora_fuzz
