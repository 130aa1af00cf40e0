// Nothing thrown inside the library may reach the virtual machine: every
// native body runs inside guardNative.
#pragma once

#include <exception>
#include <string_view>
#include <utility>

#include "bridge/base/diagnostic.h"

namespace velmora_discord {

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

}  // namespace velmora_discord
