// The one process-wide simulator and what its parts share. Everything a
// Simulator holds is guarded by its mutex; a function that takes a Guard
// expects the caller to hold that lock. No callback ever runs under it,
// because callbacks call back into the binding.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "discordpp.h"
#include "velmora_sim.h"

namespace velmora_sim {

inline constexpr std::size_t kOpCount = static_cast<std::size_t>(Op::RunCallbacks) + 1;

constexpr std::size_t indexOf(Op op) {
    return static_cast<std::size_t>(op);
}

using Guard = std::unique_lock<std::mutex>;
using Args = std::map<std::string, std::string>;

// One callback the pump runs, without the mutex; it owns what it delivers.
using Delivery = std::function<void()>;

struct LogListener {
    std::shared_ptr<discordpp::Client::LogCallback const> callback;
    discordpp::LoggingSeverity minSeverity;
};

struct ClientState {
    explicit ClientState(uint64_t serialNumber) : serial(serialNumber) {}

    uint64_t const serial;  // 0 for the state moved-from Clients share
    discordpp::Client::Status status = discordpp::Client::Status::Disconnected;
    bool authorized = false;
    uint64_t applicationId = 0;
    std::optional<std::string> launchCommand;
    std::vector<LogListener> logListeners;
    // Shared, so a delivery can run one while the client replaces it.
    std::shared_ptr<discordpp::Client::ActivityJoinCallback const> joinCallback;
    std::shared_ptr<discordpp::Client::OnStatusChanged const> statusCallback;
};

struct ScriptedFault {
    Fault fault;
    int callsSeen = 0;
};

struct Gate {
    bool armed = false;
    int blocked = 0;
    uint64_t releases = 0;  // a blocked call leaves once this moves on
};

struct IssuedCode {
    uint64_t clientId = 0;
    std::string challenge;
    std::string redirectUri;
    bool used = false;
};

struct InFlight {
    std::chrono::steady_clock::time_point due;
    Delivery delivery;
};

// Everything reset() puts back.
struct Session {
    std::array<std::deque<Outcome>, kOpCount> outcomes;
    std::vector<ScriptedFault> faults;
    std::array<bool, kOpCount> holding{};
    std::array<std::deque<Delivery>, kOpCount> parked;
    std::deque<Delivery> queue;
    bool asynchronous = false;
    std::chrono::milliseconds delay{0};
    std::deque<InFlight> inFlight;  // in call order; the worker queues from the front

    std::vector<Call> journal;
    std::optional<SubmittedActivity> lastActivity;
    std::vector<bool> refreshTextsWiped;
    std::vector<Relationship> relationships = defaultRelationships();

    std::map<std::string, IssuedCode> codes;
    std::set<std::string> unusedRefreshTokens;
    std::set<std::string> accessTokens;
    std::vector<std::string> issuedSecrets;
};

struct Simulator {
    std::mutex mutex;
    std::condition_variable gatesChanged;
    std::condition_variable inFlightChanged;
    Session session;
    std::array<Gate, kOpCount> gates;
    std::map<uint64_t, std::shared_ptr<ClientState>> clients;  // live ones by serial
    uint64_t nextSerial = 1;
    bool workerStopping = false;
    // Read without the mutex, so the pump and the handles' getters, called
    // by the thousand, skip it when there is nothing for them: set under the
    // mutex whenever a fault is scripted or a call blocked (cleared by
    // reset), and whenever a delivery is queued (cleared by the pump that
    // takes the queue).
    std::atomic<bool> callsScripted{false};
    std::atomic<bool> deliveriesQueued{false};
    std::mt19937_64 random{std::random_device{}()};

    Guard lock() { return Guard(mutex); }
};

// Never destroyed, so clients and threads that outlive static destruction
// still find it.
Simulator& simulator();

// The entry point of every binding operation: counts the call toward
// scripted faults and throws on the scripted one, and blocks when told to.
// The second form first journals a call made on a client.
void enter(Op op);
void enter(Op op, uint64_t clientSerial, Args args);

std::shared_ptr<ClientState> registerClient();
void unregisterClient(ClientState const& client);
std::shared_ptr<ClientState> const& movedFromClient();
ClientState* liveClient(Guard const& lock, uint64_t serial);
ClientState* newestClient(Guard const& lock);

// A completion of op: parked while op is held, otherwise queued (after the
// delay in asynchronous mode).
void queueCompletion(Guard const& lock, Op op, Delivery delivery);
// A step of the simulated network: queued, after the delay in asynchronous mode.
void queueStep(Guard const& lock, Delivery delivery);
// For the next pump, whatever the mode.
void queueNow(Guard const& lock, Delivery delivery);
// Stops the asynchronous worker and waits for it; call without the mutex.
void stopWorker();

std::optional<Outcome> takeOutcome(Guard const& lock, Op op);
std::string randomText(Guard const& lock, std::size_t length, std::string_view alphabet);

// Delivers the status walk's first step to the client, then queues the rest
// as a step of its own.
struct StatusChange {
    discordpp::Client::Status status;
    discordpp::Client::Error error = discordpp::Client::Error::None;
    int32_t detail = 0;
};
Delivery statusWalk(uint64_t serial, std::deque<StatusChange> walk);

}  // namespace velmora_sim
