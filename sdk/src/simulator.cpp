// The simulator itself: its one instance, the entry point every binding call
// passes, the registry of clients, and reset().
#include "simulator.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

namespace velmora_sim {
namespace {

void throwIfFaulted(Guard const&, Op op) {
    std::vector<ScriptedFault>& faults = simulator().session.faults;
    std::optional<Fault> fired;
    for (ScriptedFault& scripted : faults) {
        if (scripted.fault.op == op && ++scripted.callsSeen == scripted.fault.onCall && !fired) {
            fired = scripted.fault;
        }
    }
    if (!fired) {
        return;
    }
    std::erase_if(faults, [](ScriptedFault const& scripted) { return scripted.callsSeen >= scripted.fault.onCall; });
    if (fired->kind == ThrowKind::Other) {
        throw fired->onCall;
    }
    throw std::runtime_error(fired->message);
}

void waitIfBlocked(Guard& lock, Op op) {
    Simulator& sim = simulator();
    Gate& gate = sim.gates[indexOf(op)];
    if (!gate.armed) {
        return;
    }
    gate.armed = false;
    ++gate.blocked;
    sim.gatesChanged.notify_all();
    uint64_t const ticket = gate.releases;
    sim.gatesChanged.wait(lock, [&] { return gate.releases != ticket; });
    --gate.blocked;
}

}  // namespace

void Inside::noteConcurrentEntry(char const* entryPoint) noexcept {
    Simulator& sim = simulator();
    sim.lastConcurrentEntry.store(entryPoint, std::memory_order_relaxed);
    sim.concurrentEntries.store(sim.concurrentEntries.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

Inside enter(Op op) {
    Inside inside(opName(op));
    if (!simulator().callsScripted.load(std::memory_order_acquire)) {
        return inside;
    }
    Guard lock = simulator().lock();
    throwIfFaulted(lock, op);
    waitIfBlocked(lock, op);
    return inside;
}

Inside enter(Op op, uint64_t clientSerial, Args args) {
    Inside inside(opName(op));
    Guard lock = simulator().lock();
    simulator().session.journal.push_back(Call{op, clientSerial, std::move(args)});
    throwIfFaulted(lock, op);
    waitIfBlocked(lock, op);
    return inside;
}

std::shared_ptr<ClientState> registerClient() {
    Simulator& sim = simulator();
    Guard lock = sim.lock();
    auto client = std::make_shared<ClientState>(sim.nextSerial++);
    sim.clients.emplace(client->serial, client);
    return client;
}

void unregisterClient(ClientState const& client) {
    std::shared_ptr<ClientState> leaving;  // its callbacks go after the lock does
    Simulator& sim = simulator();
    Guard lock = sim.lock();
    auto const found = sim.clients.find(client.serial);
    if (found == sim.clients.end()) {
        return;
    }
    leaving = std::move(found->second);
    sim.clients.erase(found);
    sim.session.stuckReconnecting.erase(client.serial);
    sim.session.reconnecting.erase(client.serial);
    if (RunningCallback const running = runningCallback(); running.client == client.serial) {
        try {
            sim.session.contractBreaches.push_back("client " + std::to_string(client.serial) +
                                                   " was destroyed inside its own " + running.name + " callback");
        } catch (std::bad_alloc const&) {
            ++sim.session.breachesUnrecorded;
        }
    }
    endRequestsOf(lock, client.serial);
}

std::shared_ptr<ClientState> const& movedFromClient() {
    static auto const* const shared = new std::shared_ptr<ClientState>(std::make_shared<ClientState>(0));
    return *shared;
}

ClientState* liveClient(Guard const&, uint64_t serial) {
    auto& clients = simulator().clients;
    auto const found = clients.find(serial);
    return found == clients.end() ? nullptr : found->second.get();
}

ClientState* newestClient(Guard const&) {
    auto& clients = simulator().clients;
    return clients.empty() ? nullptr : clients.rbegin()->second.get();
}

std::optional<Outcome> takeOutcome(Guard const&, Op op) {
    std::deque<Outcome>& scripted = simulator().session.outcomes[indexOf(op)];
    if (scripted.empty()) {
        return std::nullopt;
    }
    Outcome outcome = std::move(scripted.front());
    scripted.pop_front();
    return outcome;
}

std::string randomText(Guard const&, std::size_t length, std::string_view alphabet) {
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string text(length, '\0');
    for (char& character : text) {
        character = alphabet[pick(simulator().random)];
    }
    return text;
}

void reset() {
    stopWorker();
    Simulator& sim = simulator();
    Session previous;  // destroyed after the lock, with the callbacks it owns
    Guard lock = sim.lock();
    previous = std::exchange(sim.session, Session{});
    sim.callsScripted.store(false, std::memory_order_release);
    sim.clockWatched.store(false, std::memory_order_release);
    sim.concurrentEntries.store(0, std::memory_order_relaxed);
    for (Gate& gate : sim.gates) {
        gate.armed = false;
        if (gate.blocked > 0) {
            ++gate.releases;
        }
    }
    sim.gatesChanged.notify_all();
}

EntryMark::EntryMark() noexcept { Inside const inside("a binding value's construction"); }

EntryMark::EntryMark(EntryMark const&) noexcept { Inside const inside("a binding value's copy"); }

EntryMark::EntryMark(EntryMark&&) noexcept { Inside const inside("a binding value's move"); }

EntryMark& EntryMark::operator=(EntryMark const&) noexcept {
    Inside const inside("a binding value's copy");
    return *this;
}

EntryMark& EntryMark::operator=(EntryMark&&) noexcept {
    Inside const inside("a binding value's move");
    return *this;
}

EntryMark::~EntryMark() { Inside const inside("a binding value's end"); }

}  // namespace velmora_sim
