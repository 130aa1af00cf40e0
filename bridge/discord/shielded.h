// Nothing thrown inside the library may reach the SDK: every callback handed
// to it is wrapped by shielded.
#pragma once

#include <utility>

namespace velmora_discord {

template <class Callback>
auto shielded(Callback callback) {
    return [callback = std::move(callback)](auto&&... args) mutable noexcept {
        try {
            callback(std::forward<decltype(args)>(args)...);
        } catch (...) {
        }
    };
}

}  // namespace velmora_discord
