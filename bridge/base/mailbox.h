// A value handed from an SDK callback to the one native that polls for it:
// the refresh token, the invite outcome, the join secrets. The polls run
// every frame, so an empty mailbox answers with one atomic load and no lock.
// The mailboxes outlive every client: a session empties those that are its
// own when it ends, and nothing of an ended session delivers to them again.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

#include "bridge/base/thread_safety.h"

namespace velmora_discord {

// A mailbox that holds one value: a newer one replaces it.
template <class Value>
class KeepNewest {
public:
    using Held = Value;
    void put(Value value) { held_ = std::move(value); }
    std::optional<Value> take() { return std::exchange(held_, std::nullopt); }
    bool empty() const noexcept { return !held_; }
    void clear() noexcept { held_.reset(); }

private:
    std::optional<Value> held_;
};

// A mailbox that holds every value, taken oldest first.
template <class Value>
class KeepAllInOrder {
public:
    using Held = Value;
    void put(Value value) { values_.push_back(std::move(value)); }
    std::optional<Value> take() {
        if (values_.empty()) {
            return std::nullopt;
        }
        std::optional<Value> oldest(std::move(values_.front()));
        values_.pop_front();
        return oldest;
    }
    bool empty() const noexcept { return values_.empty(); }
    void clear() noexcept { values_.clear(); }

private:
    std::deque<Value> values_;
};

// Its lock is the last in the order: nothing is taken while it is held.
template <class Keeping>
class Mailbox {
public:
    using Value = typename Keeping::Held;

    void deliver(Value value) VELMORA_EXCLUDES(mutex_) {
        Lock lock(mutex_);
        putLocked(std::move(value));
    }

    // The next value, once; std::nullopt when none waits. A poll that races a
    // delivery finds it a frame later.
    std::optional<Value> take() VELMORA_EXCLUDES(mutex_) {
        if (!waiting_.load(std::memory_order_acquire)) {
            return std::nullopt;
        }
        Lock lock(mutex_);
        std::optional<Value> taken = kept_.take();
        waiting_.store(!kept_.empty(), std::memory_order_relaxed);
        return taken;
    }

    // Puts back a value taken but not handed on, unless a newer one came meanwhile.
    void giveBack(Value value) VELMORA_EXCLUDES(mutex_) {
        Lock lock(mutex_);
        if (kept_.empty()) {
            putLocked(std::move(value));
        }
    }

    void clear() VELMORA_EXCLUDES(mutex_) {
        Lock lock(mutex_);
        kept_.clear();
        waiting_.store(false, std::memory_order_relaxed);
    }

private:
    void putLocked(Value value) VELMORA_REQUIRES(mutex_) {
        kept_.put(std::move(value));
        waiting_.store(true, std::memory_order_release);
    }

    Mutex mutex_;
    Keeping kept_ VELMORA_GUARDED_BY(mutex_);
    // Set under the lock with every delivery, cleared under it once empty.
    std::atomic<bool> waiting_{false};
};

}  // namespace velmora_discord
