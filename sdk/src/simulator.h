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
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "discordpp.h"
#include "velmora_sim.h"

namespace velmora_sim {

inline constexpr std::size_t kOpCount = static_cast<std::size_t>(Op::RunCallbacks) + 1;

constexpr std::size_t indexOf(Op op) { return static_cast<std::size_t>(op); }

using Guard = std::unique_lock<std::mutex>;
using Args = std::map<std::string, std::string>;

// One callback the pump runs, without the mutex; it owns what it delivers.
using Delivery = std::function<void()>;
// Undoes, under the mutex, what Discord did for a request it never answered.
using Withdrawal = std::function<void(Guard const&)>;

// What the pump will run, with whose callback it is.
struct Pending {
    uint64_t client = 0;            // the client whose callback runs; 0 for none
    char const* callbackName = "";  // names the callback in a contract breach
    Delivery delivery{};
    // For a request that ends when its client is dropped: the ClientDestroyed
    // failure that replaces delivery then, and what withdraws Discord's part
    // in it. Both are made beforehand, since a destructor must not allocate.
    Delivery ifClientDropped{};
    Withdrawal withdrawal{};
    std::chrono::steady_clock::time_point due{};  // while in flight
};

// The binding keeps its own copy of every callback it is given and frees the
// original, so whatever a callback captures exists twice; so does this.
template <class Callback>
std::shared_ptr<Callback const> keepCopy(Callback given) {
    return std::make_shared<Callback const>(static_cast<Callback const&>(given));
}

struct LogListener {
    std::shared_ptr<discordpp::Client::LogCallback const> callback;
    discordpp::LoggingSeverity minSeverity;
};

// Where the status walk the simulator started for a client leads.
enum class WalkAim {
    None,        // no walk under way, or one that leads nowhere the failures care about
    Connect,     // Connect's walk to Ready
    Disconnect,  // Disconnect's walk
};

struct ClientState {
    explicit ClientState(uint64_t serialNumber) : serial(serialNumber) {}

    uint64_t const serial;  // 0 for the state moved-from Clients share
    discordpp::Client::Status status = discordpp::Client::Status::Disconnected;
    // The token of the last UpdateToken Discord accepted; empty for none.
    std::string accessToken;
    // Whether the SDK may still signal that token's expiry: once per UpdateToken.
    bool tokenExpirationArmed = false;
    // A new walk moves this on; the steps of an older one are then dropped.
    uint64_t walkGeneration = 0;
    WalkAim walkUnderway = WalkAim::None;
    uint64_t applicationId = 0;
    std::optional<std::string> launchCommand;
    std::vector<LogListener> logListeners;
    // Shared, so a delivery can run one while the client replaces it.
    std::shared_ptr<discordpp::Client::ActivityJoinCallback const> joinCallback;
    std::shared_ptr<discordpp::Client::OnStatusChanged const> statusCallback;
    std::shared_ptr<discordpp::Client::TokenExpirationCallback const> tokenExpirationCallback;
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

// The activity Discord shows and the client that submitted it.
struct ShownActivity {
    SubmittedActivity activity;
    uint64_t client = 0;
    bool submittedBeforeReady = false;  // dropped when that client becomes Ready
};

// A client the SDK reconnects by itself after the network dropped.
struct Reconnect {
    std::chrono::steady_clock::time_point givesUpAt;
    uint64_t walkGeneration = 0;  // its walk to Reconnecting; another walk ends this
};

// Everything reset() puts back.
struct Session {
    std::array<std::deque<Outcome>, kOpCount> outcomes;
    std::vector<ScriptedFault> faults;
    std::array<bool, kOpCount> holding{};
    // Lists, so that a dropped client's requests move between them without allocating.
    std::array<std::list<Pending>, kOpCount> parked;
    std::list<Pending> queue;
    bool asynchronous = false;
    std::chrono::milliseconds delay{0};
    std::list<Pending> inFlight;  // in call order; the worker queues from the front
    // Authorize requests nobody answers; AbortAuthorize queues them as Aborted.
    std::list<Pending> unansweredAuthorizations;
    bool offline = false;
    // The end of a drop of networkDownFor; none when the network never dropped.
    std::optional<std::chrono::steady_clock::time_point> networkBackAt;
    std::chrono::milliseconds blipLength = kDefaultBlipLength;
    std::map<uint64_t, Reconnect> reconnecting;  // by client serial
    std::set<uint64_t> stuckReconnecting;        // client serials
    bool logsSecrets = false;
    // Lines logSecrets wrote, by client, for the call that wrote them to log.
    std::vector<std::pair<uint64_t, std::string>> secretLogLines;
    int presenceUpdatesPerWindow = kPresenceUpdatesPerWindow;
    std::chrono::milliseconds presenceWindow = kPresenceWindow;
    std::deque<std::chrono::steady_clock::time_point> presenceUpdatesAccepted;

    std::vector<Call> journal;
    std::optional<ShownActivity> shownActivity;
    std::vector<bool> refreshTextsWiped;
    std::vector<std::string> contractBreaches;
    int breachesUnrecorded = 0;  // for want of memory to describe them
    std::vector<Relationship> relationships = defaultRelationships();

    std::map<std::string, IssuedCode> codes;
    std::set<std::string> unusedRefreshTokens;
    std::set<std::string> accessTokens;
    // By refresh token, the access token issued with it, which its refresh revokes.
    std::map<std::string, std::string> accessTokenIssuedWith;
    std::set<std::string> revokedAccessTokens;
    uint64_t revocations = 0;  // revokeAccessTokens calls, so a withdrawal restores no token one revoked
    // By token, the grant it belongs to: what a code exchange or a minted
    // refresh token started, carried on by every refresh in its chain.
    std::map<std::string, uint64_t> grantOfToken;
    uint64_t grantsStarted = 0;
    std::set<uint64_t> revokedGrants;  // by RevokeToken
    std::vector<std::string> issuedSecrets;
    int tokenExpirationCallbacks = 0;
};

struct Simulator {
    std::mutex mutex;
    std::condition_variable gatesChanged;
    std::condition_variable inFlightChanged;
    Session session;
    std::array<Gate, kOpCount> gates;
    std::map<uint64_t, std::shared_ptr<ClientState>> clients;  // live ones by serial
    uint64_t nextSerial = 1;
    // How far advanceClock moved the clock on; reset() leaves it.
    std::chrono::steady_clock::duration clockAdvance{0};
    bool workerStopping = false;
    // Read without the mutex, so the pump and the handles' getters, called
    // by the thousand, skip it when there is nothing for them: set under the
    // mutex whenever a fault is scripted or a call blocked (cleared by
    // reset), and whenever a delivery is queued (cleared by the pump that
    // takes the queue).
    std::atomic<bool> callsScripted{false};
    std::atomic<bool> deliveriesQueued{false};
    // Set under the mutex while the pump has to look at the clock: a client
    // reconnects after a drop.
    std::atomic<bool> clockWatched{false};
    // The thread inside the binding now, none when no thread is, and how
    // often another one came in meanwhile (as seen; a count, not an exact one).
    std::atomic<std::thread::id> threadInside{};
    std::atomic<uint64_t> concurrentEntries{0};
    std::atomic<char const*> lastConcurrentEntry{""};
    std::mt19937_64 random{std::random_device{}()};

    Guard lock() { return Guard(mutex); }
};

// Never destroyed, so clients and threads that outlive static destruction
// still find it.
inline Simulator& simulator() {
    static Simulator* const instance = new Simulator;
    return *instance;
}

// A thread's stay inside the binding, from an entry point to its return;
// calls the binding makes on the same thread (a callback's) nest in it. A
// second thread inside at the same time is a contract breach: the published
// SDK promises no thread safety.
class Inside {
public:
    // Plain loads and stores of the thread inside, not read-modify-writes or
    // a thread_local: entry points are called by the thousand, and one
    // overlap of two threads is all a test needs to see.
    explicit Inside(char const* entryPoint) noexcept {
        Simulator& sim = simulator();
        std::thread::id const self = std::this_thread::get_id();
        std::thread::id const inside = sim.threadInside.load(std::memory_order_relaxed);
        if (inside == self) {
            return;  // a callback's call, nested in its pump's stay
        }
        if (inside != std::thread::id()) {
            noteConcurrentEntry(entryPoint);  // a guest: the other thread's stay goes on
            return;
        }
        sim.threadInside.store(self, std::memory_order_relaxed);
        staying_ = true;
    }
    Inside(Inside&& other) noexcept : staying_(std::exchange(other.staying_, false)) {}
    Inside(Inside const&) = delete;
    Inside& operator=(Inside const&) = delete;
    Inside& operator=(Inside&&) = delete;
    ~Inside() {
        if (staying_) {
            simulator().threadInside.store(std::thread::id(), std::memory_order_relaxed);
        }
    }

private:
    static void noteConcurrentEntry(char const* entryPoint) noexcept;

    bool staying_ = false;
};

// The entry point of every binding operation: counts the call toward
// scripted faults and throws on the scripted one, and blocks when told to.
// The second form first journals a call made on a client.
[[nodiscard]] Inside enter(Op op);
[[nodiscard]] Inside enter(Op op, uint64_t clientSerial, Args args);

std::shared_ptr<ClientState> registerClient();
// A client's end: reported as a contract breach when it comes from inside one
// of its own callbacks; its pending requests end with ClientDestroyed.
void unregisterClient(ClientState const& client);
std::shared_ptr<ClientState> const& movedFromClient();
ClientState* liveClient(Guard const& lock, uint64_t serial);
ClientState* newestClient(Guard const& lock);

// A completion of op: parked while op is held, otherwise queued (after the
// delay in asynchronous mode).
void queueCompletion(Guard const& lock, Op op, Pending pending);
// A step of the simulated network: queued, after the delay in asynchronous mode.
void queueStep(Guard const& lock, Pending pending);
// For the next pump, whatever the mode.
void queueNow(Guard const& lock, Pending pending);
// Turns each pending request of the client into its ClientDestroyed failure,
// for the next pump; parked and in-flight ones stop waiting. Allocates nothing.
void endRequestsOf(Guard const& lock, uint64_t clientSerial) noexcept;
// Stops the asynchronous worker and waits for it; call without the mutex.
void stopWorker();

// The callback this thread runs inside Discord_RunCallbacks; client 0 when none.
struct RunningCallback {
    uint64_t client = 0;
    char const* name = "";
};
RunningCallback runningCallback();

std::optional<Outcome> takeOutcome(Guard const& lock, Op op);
// A line that carries a secret, for the client's log callbacks when
// logSecrets is on; flushSecretLog() calls them, without the mutex.
void noteSecretLine(Guard const& lock, uint64_t client, std::string line);
void flushSecretLog();
std::string randomText(Guard const& lock, std::size_t length, std::string_view alphabet);

// Delivers the status walk's first step to the client, then queues the rest
// as a step of its own.
struct StatusChange {
    discordpp::Client::Status status;
    discordpp::Client::Error error = discordpp::Client::Error::None;
    int32_t detail = 0;
};
// A walk of queueStatus has no generation: only a client stuck in
// Reconnecting drops it. The simulator's own walks carry the generation they
// started in, and stop once another walk starts.
Pending statusWalk(uint64_t serial, std::deque<StatusChange> walk, std::optional<uint64_t> generation = std::nullopt);
// Replaces the walk under way with this one, queued at once (for a failure
// a test triggers) or as a step of the network (for the client's own call).
enum class Queueing { Now, AsStep };
void startWalk(Guard const& lock, ClientState& client, WalkAim aim, std::deque<StatusChange> walk, Queueing queueing);
// Ends the client's connection, or the Connect under way, with this change
// at the next pump (through Connecting, if that Connect has not reached it).
void endConnection(Guard const& lock, ClientState& client, StatusChange end);
// Sets the client's status; becoming Ready drops an activity it submitted
// before it was Ready, as Discord clears presence set before connecting.
void setStatus(Guard const& lock, ClientState& client, discordpp::Client::Status status);
bool isStuck(Guard const& lock, uint64_t serial);

// The simulator's clock: the steady clock plus advanceClock's moves.
std::chrono::steady_clock::time_point simulatedNow(Guard const& lock);
// Whether the network is down: offline, or inside a drop of networkDownFor.
bool networkDown(Guard const& lock);
// Moves each client reconnecting after a drop on once its outcome is due;
// the pump calls it while the clock is watched.
void followClock(Guard const& lock);

}  // namespace velmora_sim
