// Nothing thrown inside the library may reach the virtual machine or the SDK.
// Every native body runs inside guardNative, every callback handed to the SDK
// is wrapped by shielded.
#pragma once

#include <exception>
#include <string_view>
#include <utility>

namespace velmora_discord {

// Writes "[DiscordSDK] " + text + more + rest + "\n" to standard error as one line, without
// allocating, so it is safe inside an exception handler.
void diagnostic(std::string_view text, std::string_view more = {}, std::string_view rest = {}) noexcept;

// Runs a native's body; if anything escapes it the native returns fallback.
template <class Result, class Body>
Result guardNative(Result fallback, Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        return fallback;
    }
}

template <class Body>
void guardNative(Body&& body) noexcept {
    try {
        std::forward<Body>(body)();
    } catch (...) {
    }
}

// Runs body and reports an escaping exception as
// "<label> exception: <description>" or "<label> unknown exception".
// Returns whether body completed.
template <class Body>
bool reportingRegion(std::string_view label, Body&& body) noexcept {
    try {
        std::forward<Body>(body)();
        return true;
    } catch (std::exception const& error) {
        diagnostic(label, " exception: ", error.what());
    } catch (...) {
        diagnostic(label, " unknown exception");
    }
    return false;
}

// Wraps an SDK callback so that nothing it throws leaves it.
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
