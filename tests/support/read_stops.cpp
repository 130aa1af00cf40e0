#include "read_stops.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "page_faults.h"

namespace velmora_tests {
namespace {

std::atomic<ReadStops*> g_stops{nullptr};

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
    told_.acquire();
    if (done_.load()) {
        return std::nullopt;
    }
    return stoppedAt_;
}

void ReadStops::letGo(std::optional<size_t> closing) {
    EXPECT_TRUE(page_faults::setTouchable(first_ + stoppedAt_ * pageSize_, pageSize_, true));
    if (closing) {
        close(*closing);
    }
    goOn_.release();
}

void ReadStops::done() {
    done_.store(true);
    told_.release();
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
    stops->told_.release();
    stops->goOn_.acquire();
    return true;
}

}  // namespace velmora_tests
