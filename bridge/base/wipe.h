// Overwriting a secret's bytes where it lives, so that no holder frees them unwiped.
#pragma once

#include <string>

namespace velmora_discord {

// Overwrites every byte of the string's buffer with zero, up to its capacity,
// in a way the optimiser cannot drop: a shorter text, a clear or a move out
// leaves a secret's bytes in the inline (small-string) or kept heap buffer
// past the length. The length stays.
void wipe(std::string& secret) noexcept;

// Wipes a secret when the scope ends, on every path.
class WipeOnExit {
public:
    explicit WipeOnExit(std::string& secret) noexcept : secret_(secret) {}
    WipeOnExit(WipeOnExit const&) = delete;
    WipeOnExit& operator=(WipeOnExit const&) = delete;
    ~WipeOnExit() { wipe(secret_); }

private:
    std::string& secret_;
};

}  // namespace velmora_discord
