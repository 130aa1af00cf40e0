// What tests tell the simulator to do with the next calls: outcomes, faults
// and calls that block until released.
#include <algorithm>
#include <utility>

#include "simulator.h"

namespace velmora_sim {

void scriptOutcome(Op op, Outcome outcome) {
    Guard lock = simulator().lock();
    simulator().session.outcomes[indexOf(op)].push_back(std::move(outcome));
}

void scriptFault(Fault fault) {
    fault.onCall = std::max(fault.onCall, 1);
    Guard lock = simulator().lock();
    simulator().session.faults.push_back(ScriptedFault{std::move(fault)});
    simulator().callsScripted.store(true, std::memory_order_release);
}

void blockNextCall(Op op) {
    Guard lock = simulator().lock();
    simulator().gates[indexOf(op)].armed = true;
    simulator().callsScripted.store(true, std::memory_order_release);
}

bool waitUntilBlocked(Op op, std::chrono::milliseconds timeout) {
    Simulator& sim = simulator();
    Guard lock = sim.lock();
    Gate const& gate = sim.gates[indexOf(op)];
    return sim.gatesChanged.wait_for(lock, timeout, [&] { return gate.blocked > 0; });
}

void unblock(Op op) {
    Simulator& sim = simulator();
    Guard lock = sim.lock();
    Gate& gate = sim.gates[indexOf(op)];
    gate.armed = false;
    ++gate.releases;
    sim.gatesChanged.notify_all();
}

}  // namespace velmora_sim
