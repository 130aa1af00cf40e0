// Control surface of the simulated Discord behind libdiscord_partner_sdk.so.
// Tests and the demo script drive and inspect the simulator through these calls;
// libvelmora_discord itself never includes this header.
//
// Unscripted, the simulator behaves like a healthy Discord. Every scripted
// behaviour applies to the next matching call and is then used up, unless
// stated otherwise. All functions are thread-safe.
//
// As the published binding does, the simulator:
// - keeps its own copy of every callback it is given (completion, status,
//   join, log) and destroys the original at once, so whatever a callback
//   captures by value exists twice and the original is freed;
// - ends every request a client still has pending (queued, held by
//   holdCompletions or in flight) with ClientDestroyed and empty values when
//   the client is destroyed, delivered by a later pump, unless its Outcome
//   says deliverAfterDrop. Discord never answered such a request, so nothing
//   it would have used up, issued or revoked is: its code or refresh token
//   stays usable, the pair it was granted is taken back (and leaves
//   issuedSecrets), and the grant it revoked works again;
// - clears presence set before connecting: each time a client's status
//   becomes Ready (by the status walk, queueStatus or forceStatus), the
//   activity it submitted while it was not Ready is dropped, before its
//   status callback runs; one submitted while it was Ready stays, across
//   Reconnecting and Ready too;
// - refuses with ValidationError, leaving lastActivity() as it was, an
//   activity with a field out of its documented range: details, state,
//   largeText, smallText, partyId and joinSecret 2 to 128 characters,
//   largeImage and smallImage 1 to 300. The lower bounds count characters
//   (every byte that is not a UTF-8 continuation byte starts one), the upper
//   ones UTF-16 units (the stricter reading: a four-byte form counts two).
//   Fields not set are not checked;
// - refuses SendActivityInvite with ValidationError unless the recipient is a
//   friend and the sender's shown activity is joinable: a party with an id,
//   a size of at least 1 and below its maximum (or a maximum of 0), a join
//   secret, and Desktop among its platforms;
// - reports a client destroyed inside one of its own callbacks, while the
//   pump runs it or destroys it, in contractBreaches();
// - reports there too a thread it finds entering while another thread is
//   inside (as seen, with plain loads and stores, so an overlap can slip
//   by, but not one that lasts): any call of the binding (a value's construction, copy, move or
//   end included) or Discord_RunCallbacks. It promises no thread safety;
//   calls a callback makes nest in the pump's stay.
//
// It fails as Discord does: a ClientResult carries Error, ErrorCode and
// Status (HTTPError only), ResponseBody, Retryable and RetryAfter; offline is
// NetworkError; a spent or unknown code or refresh token, or one of a
// revoked grant, is HTTP 400 invalid_grant; a rate limit is HTTP 429,
// retryable, with RetryAfter; an Authorize the player never answers waits
// until AbortAuthorize ends it with Aborted.
//
// A client's connection moves one status a pump, each step reported to its
// status callback with an error and a detail, as Discord's gateway reports
// them: ConnectionFailed for the network, UnexpectedClose with the close code
// (4004: authentication failed) for the token. Connect decides its walk when
// called: with the network down, Connecting then Disconnected/
// ConnectionFailed; with a revoked token, Connecting then Disconnected/
// UnexpectedClose/4004; with a token Discord accepted, Connecting, Connected,
// Ready; with none, Disconnected/ConnectionFailed. Disconnect walks
// Disconnecting then Disconnected (None) from any status, and leaves the
// client's requests pending. Each of them, and each failure below that moves
// the client, replaces the walk under way; queueStatus does not.
//
// Time: the simulator's clock is the steady clock plus every advanceClock so
// far, so that a test moves through Discord's timed behaviour (a network
// down for a while, the presence rate window) without waiting. reset() does
// not rewind it. Asynchronous mode's delay is real time.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "discordpp.h"

namespace velmora_sim {

// Every operation of the binding the simulator can script, journal or throw from.
enum class Op {
    ClientCreate,
    AddLogCallback,
    SetActivityJoinCallback,
    SetStatusChangedCallback,
    SetTokenExpirationCallback,
    RegisterLaunchCommand,
    SetApplicationId,
    GetStatus,
    CreateAuthorizationCodeVerifier,
    VerifierText,
    VerifierChallenge,
    GetDefaultPresenceScopes,
    ArgsSetClientId,
    ArgsSetScopes,
    ArgsSetCodeChallenge,
    Authorize,
    AbortAuthorize,
    GetToken,
    RefreshToken,
    RevokeToken,
    UpdateToken,
    Connect,
    Disconnect,
    ActivityCreate,
    ActivitySetter,    // any Activity::Set* call
    TimestampsSetter,  // ActivityTimestamps construction or SetStart
    AssetsSetter,      // ActivityAssets construction or any Set*
    PartySetter,       // ActivityParty construction or any Set*
    SecretsSetter,     // ActivitySecrets construction or SetJoin
    UpdateRichPresence,
    ClearRichPresence,
    SendActivityInvite,
    GetRelationships,
    RelationshipType,
    RelationshipUser,
    RelationshipId,
    UserDisplayName,
    UserAvatarUrl,
    UserStatus,
    RunCallbacks,
};

const char* opName(Op op);
// The Op whose enumerator is spelt name ("UpdateToken").
std::optional<Op> opNamed(std::string_view name);

// How the next completion of an asynchronous operation turns out.
// Applies to Authorize, GetToken, RefreshToken, RevokeToken, UpdateToken,
// UpdateRichPresence and SendActivityInvite. A scripted failure leaves the
// simulator's state alone (no code or token is used up, issued or revoked);
// the other fields change a result the simulator's own checks accept, and a
// request those checks refuse still fails.
struct Outcome {
    // Failure with this error type; std::nullopt means the healthy result.
    std::optional<discordpp::ErrorType> failWith;
    bool emptyCode = false;          // Authorize: success with an empty code
    bool emptyAccessToken = false;   // GetToken/RefreshToken: success, empty access token
    bool emptyRefreshToken = false;  // GetToken/RefreshToken: success, empty refresh token
    // Authorize: a code whose bytes are these (an otherwise healthy code is still issued).
    // GetToken/RefreshToken: the refresh token issued has these bytes.
    std::optional<std::string> overrideText{};
    // The result arrives even when its client is destroyed first, as from a
    // server that already answered (a refresh so answered rotates the token).
    bool deliverAfterDrop = false;
    // What a failure's ClientResult carries besides its type, as Discord
    // fills them: the HTTP status and API error code (HTTPError only), the
    // response body, whether a retry is safe, and how many seconds to wait.
    int32_t httpStatus = 0;
    int32_t errorCode = 0;
    std::string responseBody{};
    bool retryable = false;
    float retryAfter = 0;
    // Authorize: the player never answers (closed the browser); the request
    // waits until AbortAuthorize ends it with Aborted, or its client goes.
    bool unanswered = false;
};

// Discord's failures as it reports them.
Outcome offline();                             // NetworkError: no network
Outcome invalidGrant();                        // HTTP 400 invalid_grant: a spent or unknown grant
Outcome rateLimited(float retryAfterSeconds);  // HTTP 429, retryable
Outcome serverError(int32_t httpStatus);       // HTTP 5xx, retryable
Outcome unanswered();                          // Authorize: the player closed the browser

enum class ThrowKind {
    Standard,  // std::runtime_error with the given message
    Other,     // an int
};

// A throw from the nth call (1-based, counted from when it is scripted) of op.
struct Fault {
    Op op;
    int onCall = 1;
    ThrowKind kind = ThrowKind::Standard;
    std::string message = "simulated failure";
};

struct Relationship {
    uint64_t id = 0;
    discordpp::RelationshipType type = discordpp::RelationshipType::Friend;
    bool hasUser = true;
    bool userValid = true;
    std::string displayName{};
    std::string avatarUrl{};  // what AvatarUrl(Png, Png) answers
    int32_t status = 0;       // StatusType value, passed through
};

// The activity as last submitted, field by field; absent means never set.
struct SubmittedActivity {
    std::optional<int> type;
    std::optional<int> supportedPlatforms;
    std::optional<std::string> details;
    std::optional<std::string> state;
    bool hasTimestamps = false;
    std::optional<uint64_t> start;
    bool hasAssets = false;
    std::optional<std::string> largeImage;
    std::optional<std::string> largeText;
    std::optional<std::string> smallImage;
    std::optional<std::string> smallText;
    bool hasParty = false;
    std::optional<std::string> partyId;
    std::optional<int32_t> partySize;
    std::optional<int32_t> partyMax;
    std::optional<int> partyPrivacy;
    bool hasSecrets = false;
    std::optional<std::string> joinSecret;
};

// One call into the binding. Arguments are recorded by name; texts that carry
// secrets are recorded too, so never print a journal entry. A call is
// journaled before it throws or blocks as scripted.
struct Call {
    Op op;
    uint64_t clientSerial = 0;  // 0 for calls not made on a live Client (GetDefaultPresenceScopes)
    std::map<std::string, std::string> args;
};

// Back to the healthy, empty initial state: no scripts, no journal, no queue,
// deterministic mode, the default relationships, no tokens (none revoked
// either), the network up, the default presence rate limit and blip length,
// no contract breaches, threads blocked in the binding released. Clients
// still alive stay registered and keep their callbacks, settings, accepted
// token and status, but none is stuck or reconnecting any more; their later
// calls work against the new state. The clock is not rewound.
void reset();

// --- scripting --------------------------------------------------------------
void scriptOutcome(Op op, Outcome outcome);
void scriptFault(Fault fault);

// Completions of op are parked instead of queued until releaseHeld(op).
void holdCompletions(Op op);
// Queues the parked completions of op (in order) and stops holding it.
void releaseHeld(Op op);

// The next call of op blocks inside the binding (after it is journaled) until
// unblock(op).
void blockNextCall(Op op);
// Waits until a thread is blocked in op; false after the timeout.
bool waitUntilBlocked(Op op, std::chrono::milliseconds timeout);
void unblock(Op op);

// Queue a status change, with its error and detail, for the newest live
// client (delivered at the next pump; dropped if that client is stuck in
// Reconnecting by then).
void queueStatus(discordpp::Client::Status status, discordpp::Client::Error error = discordpp::Client::Error::None,
                 int32_t detail = 0);
// Set the newest live client's status at once, without a callback (not that
// of a client stuck in Reconnecting).
void forceStatus(discordpp::Client::Status status);
// Queue a join secret for the newest live client's join callback.
void queueJoinSecret(std::string secret);
// Call every live client's log callbacks now, on this thread. Unless
// ignoreMinimum, callbacks whose minimum severity is above severity are skipped.
void emitLog(std::string message, discordpp::LoggingSeverity severity, bool ignoreMinimum = false);
// While on, the simulator logs at Warning, to the log callbacks of the client
// that asked, every request and answer that carries a token, code or
// verifier, with it in the line, as some SDK builds did: the code in the
// authorization's callback address, the exchange's, the refresh's and the
// revocation's forms, the token answers (JSON), and UpdateToken's bearer
// header. Off by default.
void logSecrets(bool on);

// While offline, requests that need Discord's servers fail as offline():
// GetToken, RefreshToken, RevokeToken, UpdateRichPresence and
// SendActivityInvite; Connect walks the client to Disconnected. Scripted
// outcomes still come first. It neither starts nor ends a drop of
// networkDownFor.
void setOffline(bool offline);
// Discord's limit: 5 accepted UpdateRichPresence calls of a user per 20 s.
inline constexpr int kPresenceUpdatesPerWindow = 5;
inline constexpr std::chrono::milliseconds kPresenceWindow{20000};
// At most updates accepted UpdateRichPresence calls within any window of the
// simulator's clock; one more is refused with HTTP 429, retryable,
// RetryAfter the seconds until the oldest leaves the window. Refused calls
// do not count. 0 updates: no limit. By default, and after reset(),
// Discord's limit above.
void setPresenceRateLimit(int updates, std::chrono::milliseconds window);

// --- a long session's failures ------------------------------------------------
// The simulator's clock moves on by this much (negative counts as zero).
// What is due by then happens at the next pump.
void advanceClock(std::chrono::milliseconds by);

// The network is down from now for this long, replacing a drop under way;
// 0 or less brings it back now and drops nobody. Meanwhile requests fail as
// while setOffline(true), and Connect walks to Disconnected/ConnectionFailed.
// A client Connected or Ready now walks to Reconnecting at the next pump;
// then, at the first pump where the outcome is due, back through Connected
// to Ready once the network is back if the drop is shorter than the blip
// length (a blip), or to Disconnected/ConnectionFailed once the blip length
// has passed since the drop if it is not. A client with a Connect under way
// and not yet Connected walks to Disconnected/ConnectionFailed (through
// Connecting, if it was not there yet). A Disconnect under way, a client
// stuck in Reconnecting and a Disconnected one are left alone.
void networkDownFor(std::chrono::milliseconds duration);
// How long the SDK reconnects by itself after the network drops before it
// gives up; 30 s by default and after reset(). A drop shorter than this
// comes back by itself.
inline constexpr std::chrono::milliseconds kDefaultBlipLength{30000};
void setBlipLength(std::chrono::milliseconds length);

// Every access token issued so far, and every one a live client connected
// with, stops working: UpdateToken with one fails with AuthorizationFailed,
// a later Connect with one walks Connecting then Disconnected/
// UnexpectedClose/4004, and each client connected with one (any status but
// Disconnected and Disconnecting, or a Connect under way) walks to
// Disconnected/UnexpectedClose/4004 at the next pump, unless it is stuck in
// Reconnecting or a Disconnect is under way. Tokens issued later work.
// A refresh revokes, besides its refresh token, the access token issued with
// that refresh token, so that only the newest pair works; a client connected
// with it stays connected until it connects again.
void revokeAccessTokens();

// Client::RevokeToken, how a game signs its player out, ends a grant whole,
// as Discord's token revocation does. A grant is what one code exchange or
// one mintRefreshToken started; each pair a refresh issues joins the grant
// of the refresh token it spends. Given any token of a grant that still
// works (a refresh token not yet spent, an access token Discord still
// takes), Discord revokes every access and refresh token of that grant,
// those rotated away and the pair of a refresh whose answer is still on its
// way included: RefreshToken with one is refused as invalidGrant() (HTTP 400
// invalid_grant), UpdateToken with one fails with AuthorizationFailed, a
// later Connect with one walks Connecting then Disconnected/
// UnexpectedClose/4004, and each client connected with one walks to
// Disconnected/UnexpectedClose/4004 at the next pump, as revokeAccessTokens()
// closes it (not one Disconnected, disconnecting or stuck in Reconnecting).
// Other grants keep working. A token that works no more (spent or revoked)
// or never did is answered with success and revokes nothing, as OAuth2's
// token revocation (RFC 7009) answers an invalid token. The applicationId
// is journaled, not checked, as RefreshToken's.
// The revoke happens when asked and is answered at a later pump. It needs
// Discord's servers (setOffline, networkDownFor), and a scripted failure
// revokes nothing. Ended by its client's end before its answer (unless
// deliverAfterDrop), it never reached Discord: the grant works again, though
// a connection it closed stays closed.
//
// Whether RevokeToken revoked the grant of this token (access or refresh,
// spent or not); false for a token Discord never issued.
bool tokenRevoked(std::string const& token);
// How many grants RevokeToken revoked since reset().
int revokedGrants();

// The newest client's token-expiration callback runs at the next pump, as
// when the SDK finds its token near expiry: only if the client is not
// Disconnected then, and once per UpdateToken call (a second signal before
// the next UpdateToken does nothing). No callback set: nothing runs, and the
// token's one signal is spent all the same.
void signalTokenExpiring();
// How many token-expiration callbacks ran since reset().
int tokenExpirationCallbacks();

// The newest client goes to Reconnecting at the next pump and stays there,
// as SDKs before 1.10 did after a terminal close code, whatever else happens
// (Connect, queueStatus, forceStatus, networkDownFor, revokeAccessTokens),
// until its Disconnect walks it Disconnecting then Disconnected (None).
// Connect works normally after that.
void stickInReconnecting();

void setRelationships(std::vector<Relationship> relationships);
std::vector<Relationship> defaultRelationships();

// A refresh token as if issued in an earlier run, a grant of its own;
// RefreshToken accepts it once.
std::string mintRefreshToken();
// Every token, code and verifier the simulator issued or was given by
// CreateAuthorizationCodeVerifier, for leak checks; those of a withdrawn
// answer are not. Revoked tokens stay listed: they are secrets all the same.
std::vector<std::string> issuedSecrets();

// Asynchronous mode: completions and the steps of Connect's status walk are
// queued from a background thread after the delay, as the network would;
// callbacks still run only inside the pump. Turning it off queues what is in
// flight at once.
void setAsynchronous(bool on, std::chrono::milliseconds delay = std::chrono::milliseconds(2));

// --- inspection -------------------------------------------------------------
std::vector<Call> journal();
std::vector<Call> journalOf(Op op);
void clearJournal();
// Cleared by ClearRichPresence, and by the Ready of a client that set it early.
std::optional<SubmittedActivity> lastActivity();
int liveClients();
int queuedCallbacks();           // what the next pump would deliver; not held or in flight
int unansweredAuthorizations();  // Authorize calls waiting for a player who never answers
int heldCompletions(Op op);
std::optional<std::string> registeredLaunchCommand();  // of the newest client
uint64_t applicationId();                              // of the newest client; 0 when none
discordpp::Client::Status status();                    // of the newest client
// After each refresh completion has returned, whether the text RefreshToken was
// given by reference held only zero bytes (its length unchanged). One entry
// per delivered refresh completion, oldest first.
std::vector<bool> refreshTextsWiped();
// One description (no secrets) per client destroyed inside its own
// callback, oldest first, then one line for threads found inside at once;
// reset() empties it.
std::vector<std::string> contractBreaches();

// --- checks of the simulator's own logic -------------------------------------
std::string s256Challenge(std::string const& verifier);

}  // namespace velmora_sim
