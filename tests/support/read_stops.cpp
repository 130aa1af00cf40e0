#include "read_stops.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "bridge/base/platform.h"
#include "page_faults.h"

namespace velmora_tests {
namespace {

std::atomic<ReadStops*> g_stops{nullptr};

constexpr uint32_t kRunning = 0;
constexpr uint32_t kStopped = 1;
constexpr uint32_t kDone = 2;

}  // namespace

ReadStops::ReadStops(std::span<char> bytes) : bytes_(bytes.data()), pageSize_(page_faults::pageSize()) {
    auto const start = reinterpret_cast<uintptr_t>(bytes.data());
    size_t const toFirst = (pageSize_ - start % pageSize_) % pageSize_;
    first_ = bytes.data() + toFirst;
    pages_ = toFirst <= bytes.size() ? (bytes.size() - toFirst) / pageSize_ : 0;
    g_stops.store(this);
    page_faults::catchFaults(&ReadStops::stopAt);
}

ReadStops::~ReadStops() {
    openAll();
    page_faults::forgetFaults();
    g_stops.store(nullptr);
}

size_t ReadStops::offsetOf(size_t page) const { return static_cast<size_t>(first_ - bytes_) + page * pageSize_; }

void ReadStops::close(size_t page) {
    EXPECT_TRUE(page_faults::setTouchable(first_ + page * pageSize_, pageSize_, false)) << "page " << page;
}

void ReadStops::openAll() { EXPECT_TRUE(page_faults::setTouchable(first_, pages_ * pageSize_, true)); }

std::optional<size_t> ReadStops::nextStop() {
    waitWhilePhaseIs(kRunning);
    if (phase_.load() == kDone) {
        return std::nullopt;
    }
    return stoppedAt_;
}

void ReadStops::letGo(std::optional<size_t> closing) {
    EXPECT_TRUE(page_faults::setTouchable(first_ + stoppedAt_ * pageSize_, pageSize_, true));
    if (closing) {
        close(*closing);
    }
    moveTo(kRunning);
}

void ReadStops::done() { moveTo(kDone); }

void ReadStops::waitWhilePhaseIs(uint32_t seen) {
    while (phase_.load() == seen) {
        velmora_discord::waitWhileEqual(phase_, seen);
    }
}

void ReadStops::moveTo(uint32_t phase) {
    phase_.store(phase);
    velmora_discord::wakeOneWaiter(phase_);
}

// On the thread that touched a closed page, inside the fault.
bool ReadStops::stopAt(void const* address) {
    ReadStops* const stops = g_stops.load();
    if (stops == nullptr) {
        return false;
    }
    auto const at = reinterpret_cast<uintptr_t>(address);
    auto const first = reinterpret_cast<uintptr_t>(stops->first_);
    if (at < first || at - first >= stops->pages_ * stops->pageSize_) {
        return false;
    }
    stops->stoppedAt_ = (at - first) / stops->pageSize_;
    stops->moveTo(kStopped);
    stops->waitWhilePhaseIs(kStopped);
    return true;
}

}  // namespace velmora_tests
