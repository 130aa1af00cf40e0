// How callbacks reach the library: queued, parked or in flight, and run only
// by Discord_RunCallbacks on the pumping thread.
#include <thread>
#include <utility>

#include "simulator.h"

namespace velmora_sim {
namespace {

// Moves completions whose delay has passed from the flight onto the queue.
void runWorker() {
    Simulator& sim = simulator();
    Guard lock = sim.lock();
    while (!sim.workerStopping) {
        std::deque<InFlight>& inFlight = sim.session.inFlight;
        if (inFlight.empty()) {
            sim.inFlightChanged.wait(lock);
            continue;
        }
        auto const due = inFlight.front().due;
        if (std::chrono::steady_clock::now() < due) {
            sim.inFlightChanged.wait_until(lock, due);
            continue;
        }
        queueNow(lock, std::move(inFlight.front().delivery));
        inFlight.pop_front();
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

}  // namespace

void queueNow(Guard const&, Delivery delivery) {
    simulator().session.queue.push_back(std::move(delivery));
    simulator().deliveriesQueued.store(true, std::memory_order_release);
}

void queueStep(Guard const& lock, Delivery delivery) {
    Simulator& sim = simulator();
    Session& session = sim.session;
    if (!session.asynchronous) {
        queueNow(lock, std::move(delivery));
        return;
    }
    session.inFlight.push_back(
        InFlight{std::chrono::steady_clock::now() + session.delay, std::move(delivery)});
    sim.inFlightChanged.notify_all();
}

void queueCompletion(Guard const& lock, Op op, Delivery delivery) {
    Session& session = simulator().session;
    if (session.holding[indexOf(op)]) {
        session.parked[indexOf(op)].push_back(std::move(delivery));
        return;
    }
    queueStep(lock, std::move(delivery));
}

void stopWorker() {
    worker.stop();
}

void holdCompletions(Op op) {
    Guard lock = simulator().lock();
    simulator().session.holding[indexOf(op)] = true;
}

void releaseHeld(Op op) {
    Guard lock = simulator().lock();
    Session& session = simulator().session;
    session.holding[indexOf(op)] = false;
    std::deque<Delivery>& parked = session.parked[indexOf(op)];
    for (Delivery& delivery : parked) {
        queueNow(lock, std::move(delivery));
    }
    parked.clear();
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
        for (InFlight& flying : session.inFlight) {
            queueNow(lock, std::move(flying.delivery));
        }
        session.inFlight.clear();
    }
    worker.stop();
}

int queuedCallbacks() {
    Guard lock = simulator().lock();
    return static_cast<int>(simulator().session.queue.size());
}

int heldCompletions(Op op) {
    Guard lock = simulator().lock();
    return static_cast<int>(simulator().session.parked[indexOf(op)].size());
}

}  // namespace velmora_sim

extern "C" void Discord_RunCallbacks() {
    using namespace velmora_sim;
    // The pump of every frame mostly finds nothing: no call to count toward
    // a fault or to block, nothing queued. Then it is two loads.
    Simulator& sim = simulator();
    if (!sim.callsScripted.load(std::memory_order_acquire) &&
        !sim.deliveriesQueued.load(std::memory_order_acquire)) {
        return;
    }
    enter(Op::RunCallbacks);
    // This run delivers what is queued now; what its callbacks queue waits for
    // the next run. A delivery leaves the queue only as it runs, so one that
    // throws leaves the rest queued, with nothing to put back.
    size_t due = 0;
    {
        Guard lock = sim.lock();
        due = sim.session.queue.size();
    }
    for (; due > 0; --due) {
        Delivery delivery;
        {
            Guard lock = sim.lock();
            std::deque<Delivery>& queue = sim.session.queue;
            if (queue.empty()) {
                return;
            }
            delivery = std::move(queue.front());
            queue.pop_front();
            if (queue.empty()) {
                sim.deliveriesQueued.store(false, std::memory_order_relaxed);
            }
        }
        delivery();
    }
}
