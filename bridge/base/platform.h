// What the library needs of its platform beyond standard C++. Each platform's
// folder under bridge/base/platform/ defines these, with platform_mutex.h; the
// build compiles the one folder of the platform it targets.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace velmora_discord {

// Writes the pieces and a line end to standard error as one line that no
// other thread's line interleaves with, without allocating.
void writeDiagnosticLine(std::span<std::string_view const> pieces) noexcept;

// Overwrites the bytes with zero in a way the optimiser cannot drop.
void wipeBytes(void* bytes, size_t size) noexcept;

// Sleeps while word holds expected; may return early, so the caller looks
// again.
void waitWhileEqual(std::atomic<uint32_t>& word, uint32_t expected) noexcept;
// Wakes one thread waiting on word, if any does.
void wakeOneWaiter(std::atomic<uint32_t>& word) noexcept;
// Tells the processor this thread waits awake, a moment at a time.
void relaxCpu() noexcept;

}  // namespace velmora_discord
