// Pages of a buffer where a thread stops: the first touch of a closed page
// stops the thread that touches it, until the test lets it go on with the
// page open. So a test holds a thread in the middle of what it does, at a
// byte the test chooses, with no hook in the code that thread runs. One set
// of stops at a time.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace velmora_tests {

class ReadStops {
public:
    // The whole pages inside bytes, all open.
    explicit ReadStops(std::span<char> bytes);
    ~ReadStops();
    ReadStops(ReadStops const&) = delete;
    ReadStops& operator=(ReadStops const&) = delete;

    size_t pages() const { return pages_; }
    // Where the page begins in the bytes.
    size_t offsetOf(size_t page) const;

    void close(size_t page);
    void openAll();

    // Waits until a thread stopped at a closed page, and answers the page; or
    // none, once the thread that touches the pages said it is done.
    std::optional<size_t> nextStop();
    // Lets the thread stopped go on, its page open, after closing another.
    void letGo(std::optional<size_t> closing);
    // On the thread that touches the pages: it stops no more.
    void done();

private:
    static bool stopAt(void const* address);
    // Sleeps while the phase is still the one seen: not running, or stopped.
    void waitWhilePhaseIs(uint32_t seen);
    void moveTo(uint32_t phase);

    char* bytes_;
    char* first_;
    size_t pageSize_;
    size_t pages_;
    size_t stoppedAt_ = 0;
    // The thread that touches the pages runs, is stopped, or is done. Waited
    // on with the platform's wait-on-address, which a thread stopped inside
    // a fault may use (C++20's semaphores lose wakes on MinGW's runtime).
    std::atomic<uint32_t> phase_{0};
};

}  // namespace velmora_tests
