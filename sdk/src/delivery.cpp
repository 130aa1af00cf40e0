// How callbacks reach the library: queued, parked or in flight, and run only
// by Discord_RunCallbacks on the pumping thread.
#include <iterator>
#include <list>
#include <thread>
#include <utility>

#include "simulator.h"

namespace velmora_sim {
namespace {

// Moves [first, last) of waiting to the end of the queue, without allocating.
void moveToQueue(Guard const&, std::list<Pending>& waiting, std::list<Pending>::iterator first,
                 std::list<Pending>::iterator last) noexcept {
    if (first == last) {
        return;
    }
    Simulator& sim = simulator();
    sim.session.queue.splice(sim.session.queue.end(), waiting, first, last);
    sim.deliveriesQueued.store(true, std::memory_order_release);
}

// Moves completions whose delay has passed from the flight onto the queue.
void runWorker() {
    Simulator& sim = simulator();
    Guard lock = sim.lock();
    while (!sim.workerStopping) {
        std::list<Pending>& inFlight = sim.session.inFlight;
        if (inFlight.empty()) {
            sim.inFlightChanged.wait(lock);
            continue;
        }
        auto const due = inFlight.front().due;
        if (std::chrono::steady_clock::now() < due) {
            sim.inFlightChanged.wait_until(lock, due);
            continue;
        }
        moveToQueue(lock, inFlight, inFlight.begin(), std::next(inFlight.begin()));
    }
}

// Owns the worker thread; destroyed at exit, so the thread is joined there.
class Worker {
public:
    Worker() = default;
    Worker(Worker const&) = delete;
    Worker& operator=(Worker const&) = delete;
    ~Worker() { stop(); }

    void start() {
        std::lock_guard<std::mutex> control(controlMutex_);
        if (!thread_.joinable()) {
            thread_ = std::thread(runWorker);
        }
    }

    void stop() {
        std::lock_guard<std::mutex> control(controlMutex_);
        if (!thread_.joinable()) {
            return;
        }
        Simulator& sim = simulator();
        {
            Guard lock = sim.lock();
            sim.workerStopping = true;
            sim.inFlightChanged.notify_all();
        }
        thread_.join();
        Guard lock = sim.lock();
        sim.workerStopping = false;
    }

private:
    std::mutex controlMutex_;  // taken before the simulator's mutex, never after
    std::thread thread_;
};

Worker worker;

thread_local RunningCallback running;

// Names the callback this thread runs, for as long as it runs and is destroyed.
class RunningScope {
public:
    explicit RunningScope(Pending const& pending)
        : outer_(std::exchange(running, RunningCallback{pending.client, pending.callbackName})) {}
    RunningScope(RunningScope const&) = delete;
    RunningScope& operator=(RunningScope const&) = delete;
    ~RunningScope() { running = outer_; }

private:
    RunningCallback outer_;
};

// Ends the client's requests in waiting; with stopWaiting they move to the queue.
void endRequestsIn(Guard const& lock, std::list<Pending>& waiting, uint64_t clientSerial, bool stopWaiting) noexcept {
    for (auto at = waiting.begin(); at != waiting.end();) {
        auto const next = std::next(at);
        if (at->client == clientSerial && at->ifClientDropped) {
            if (at->withdrawal) {
                at->withdrawal(lock);
            }
            at->delivery = std::move(at->ifClientDropped);
            at->ifClientDropped = nullptr;
            at->withdrawal = nullptr;
            if (stopWaiting) {
                moveToQueue(lock, waiting, at, next);
            }
        }
        at = next;
    }
}

}  // namespace

RunningCallback runningCallback() { return running; }

void queueNow(Guard const&, Pending pending) {
    simulator().session.queue.push_back(std::move(pending));
    simulator().deliveriesQueued.store(true, std::memory_order_release);
}

void queueStep(Guard const& lock, Pending pending) {
    Simulator& sim = simulator();
    Session& session = sim.session;
    if (!session.asynchronous) {
        queueNow(lock, std::move(pending));
        return;
    }
    pending.due = std::chrono::steady_clock::now() + session.delay;
    session.inFlight.push_back(std::move(pending));
    sim.inFlightChanged.notify_all();
}

void queueCompletion(Guard const& lock, Op op, Pending pending) {
    Session& session = simulator().session;
    if (session.holding[indexOf(op)]) {
        session.parked[indexOf(op)].push_back(std::move(pending));
        return;
    }
    queueStep(lock, std::move(pending));
}

void endRequestsOf(Guard const& lock, uint64_t clientSerial) noexcept {
    Session& session = simulator().session;
    endRequestsIn(lock, session.queue, clientSerial, false);
    for (std::list<Pending>& parked : session.parked) {
        endRequestsIn(lock, parked, clientSerial, true);
    }
    endRequestsIn(lock, session.inFlight, clientSerial, true);
    endRequestsIn(lock, session.unansweredAuthorizations, clientSerial, true);
    simulator().inFlightChanged.notify_all();
}

void stopWorker() { worker.stop(); }

void holdCompletions(Op op) {
    Guard lock = simulator().lock();
    simulator().session.holding[indexOf(op)] = true;
}

void releaseHeld(Op op) {
    Guard lock = simulator().lock();
    Session& session = simulator().session;
    session.holding[indexOf(op)] = false;
    std::list<Pending>& parked = session.parked[indexOf(op)];
    moveToQueue(lock, parked, parked.begin(), parked.end());
}

void setAsynchronous(bool on, std::chrono::milliseconds delay) {
    if (on) {
        {
            Guard lock = simulator().lock();
            simulator().session.asynchronous = true;
            simulator().session.delay = delay;
        }
        worker.start();
        return;
    }
    {
        Guard lock = simulator().lock();
        Session& session = simulator().session;
        session.asynchronous = false;
        moveToQueue(lock, session.inFlight, session.inFlight.begin(), session.inFlight.end());
    }
    worker.stop();
}

int queuedCallbacks() {
    Guard lock = simulator().lock();
    return static_cast<int>(simulator().session.queue.size());
}

int unansweredAuthorizations() {
    Guard lock = simulator().lock();
    return static_cast<int>(simulator().session.unansweredAuthorizations.size());
}

int heldCompletions(Op op) {
    Guard lock = simulator().lock();
    return static_cast<int>(simulator().session.parked[indexOf(op)].size());
}

}  // namespace velmora_sim

namespace velmora_sim {
namespace {

// This run delivers what is queued now; what its callbacks queue waits for
// the next run. A delivery leaves the queue only as it runs, so one that
// throws leaves the rest queued, with nothing to put back.
[[gnu::noinline]] void deliverQueued(Simulator& sim) {
    auto const inside = enter(Op::RunCallbacks);
    size_t due = 0;
    {
        Guard lock = sim.lock();
        if (sim.clockWatched.load(std::memory_order_acquire)) {
            followClock(lock);
        }
        due = sim.session.queue.size();
    }
    for (; due > 0; --due) {
        Pending pending;
        {
            Guard lock = sim.lock();
            std::list<Pending>& queue = sim.session.queue;
            if (queue.empty()) {
                return;
            }
            pending = std::move(queue.front());
            queue.pop_front();
            if (queue.empty()) {
                sim.deliveriesQueued.store(false, std::memory_order_relaxed);
            }
        }
        RunningScope const scope(pending);
        pending.delivery();
        // The callback copy it holds goes while the scope still names its client.
        pending = Pending{};
    }
}

}  // namespace
}  // namespace velmora_sim

extern "C" void Discord_RunCallbacks() {
    using namespace velmora_sim;
    // The pump of every frame mostly finds nothing to do (no call to count
    // toward a fault or to block, nothing queued, no clock to follow) and no
    // thread inside the SDK: then it is four loads.
    Simulator& sim = simulator();
    bool const work = sim.callsScripted.load(std::memory_order_acquire) ||
                      sim.deliveriesQueued.load(std::memory_order_acquire) ||
                      sim.clockWatched.load(std::memory_order_acquire);
    if (!work && sim.threadInside.load(std::memory_order_relaxed) == std::thread::id()) {
        return;
    }
    Inside const pumping("RunCallbacks");
    if (work) {
        deliverQueued(sim);
    }
}
