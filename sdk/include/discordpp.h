// Stand-in for the Discord Social SDK's C++ binding, limited to what
// libvelmora_discord uses. The classes are exported by the simulated
// libdiscord_partner_sdk.so; a real SDK's discordpp.h and cdiscord.h replace
// this file and cdiscord.h unchanged for the library's sources.
//
// As with the published binding, exactly one translation unit defines
// DISCORDPP_IMPLEMENTATION before including this header. Here that unit gets
// nothing extra, because the simulator provides every definition.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cdiscord.h"

namespace velmora_sim {
struct Access;
struct ClientState;

// Makes each construction, copy, move and end of a binding value an entry
// into the simulated SDK, as each is a call into the published one.
class EntryMark {
public:
    EntryMark() noexcept;
    EntryMark(EntryMark const&) noexcept;
    EntryMark(EntryMark&&) noexcept;
    EntryMark& operator=(EntryMark const&) noexcept;
    EntryMark& operator=(EntryMark&&) noexcept;
    ~EntryMark();
};
}  // namespace velmora_sim

namespace discordpp {

inline void RunCallbacks() { Discord_RunCallbacks(); }

enum class ErrorType {
    None = 0,
    NetworkError = 1,
    HTTPError = 2,
    ClientNotReady = 3,
    Disabled = 4,
    ClientDestroyed = 5,
    ValidationError = 6,
    Aborted = 7,
    AuthorizationFailed = 8,
    RPCError = 9,
};

// The HTTP status of a failed request; every value is its HTTP code.
enum class HttpStatusCode {
    None = 0,
    Ok = 200,
    BadRequest = 400,
    Unauthorized = 401,
    Forbidden = 403,
    NotFound = 404,
    TooManyRequests = 429,
    InternalServerError = 500,
    BadGateway = 502,
    ServiceUnavailable = 503,
    GatewayTimeout = 504,
};

enum class LoggingSeverity {
    Verbose = 1,
    Info = 2,
    Warning = 3,
    Error = 4,
    None = 5,
};

enum class AuthorizationTokenType {
    User = 0,
    Bearer = 1,
};

enum class ActivityTypes {
    Playing = 0,
};

enum class ActivityGamePlatforms {
    Desktop = 1,
};

enum class ActivityPartyPrivacy {
    Private = 0,
    Public = 1,
};

enum class RelationshipType {
    None = 0,
    Friend = 1,
    Blocked = 2,
    PendingIncoming = 3,
    PendingOutgoing = 4,
    Implicit = 5,
    Suggestion = 6,
};

enum class StatusType {
    Online = 0,
    Offline = 1,
    Blocked = 2,
    Idle = 3,
    Dnd = 4,
    Invisible = 5,
    Streaming = 6,
    Unknown = 7,
};

class ClientResult {
public:
    ClientResult(ClientResult const&);
    ClientResult(ClientResult&&) noexcept;
    ClientResult& operator=(ClientResult const&);
    ClientResult& operator=(ClientResult&&) noexcept;
    ~ClientResult();

    bool Successful() const;
    ErrorType Type() const;
    // A description of what went wrong; empty on success.
    std::string Error() const;
    // Discord's API error code; set for HTTPError only.
    int32_t ErrorCode() const;
    // The HTTP status; set for HTTPError only.
    HttpStatusCode Status() const;
    std::string ResponseBody() const;
    // Although the request failed, it is safe and recommended to retry it.
    bool Retryable() const;
    // Seconds to wait before retrying, when rate limited (status 429).
    float RetryAfter() const;

private:
    friend struct velmora_sim::Access;
    velmora_sim::EntryMark entry_;
    ClientResult();
    ErrorType type_ = ErrorType::None;
    std::string error_;
    int32_t errorCode_ = 0;
    HttpStatusCode status_ = HttpStatusCode::None;
    std::string responseBody_;
    bool retryable_ = false;
    float retryAfter_ = 0;
};

class AuthorizationCodeChallenge {
public:
    AuthorizationCodeChallenge(AuthorizationCodeChallenge const&);
    AuthorizationCodeChallenge(AuthorizationCodeChallenge&&) noexcept;
    AuthorizationCodeChallenge& operator=(AuthorizationCodeChallenge const&);
    AuthorizationCodeChallenge& operator=(AuthorizationCodeChallenge&&) noexcept;
    ~AuthorizationCodeChallenge();

private:
    friend struct velmora_sim::Access;
    velmora_sim::EntryMark entry_;
    AuthorizationCodeChallenge();
    std::string challenge_;
};

class AuthorizationCodeVerifier {
public:
    AuthorizationCodeVerifier(AuthorizationCodeVerifier const&);
    AuthorizationCodeVerifier(AuthorizationCodeVerifier&&) noexcept;
    AuthorizationCodeVerifier& operator=(AuthorizationCodeVerifier const&);
    AuthorizationCodeVerifier& operator=(AuthorizationCodeVerifier&&) noexcept;
    ~AuthorizationCodeVerifier();

    AuthorizationCodeChallenge Challenge() const;
    std::string Verifier() const;

private:
    friend struct velmora_sim::Access;
    velmora_sim::EntryMark entry_;
    AuthorizationCodeVerifier();
    std::string verifier_;
    std::string challenge_;
};

class AuthorizationArgs {
public:
    explicit AuthorizationArgs();
    AuthorizationArgs(AuthorizationArgs const&);
    AuthorizationArgs(AuthorizationArgs&&) noexcept;
    AuthorizationArgs& operator=(AuthorizationArgs const&);
    AuthorizationArgs& operator=(AuthorizationArgs&&) noexcept;
    ~AuthorizationArgs();

    void SetClientId(uint64_t clientId);
    void SetScopes(std::string scopes);
    void SetCodeChallenge(std::optional<AuthorizationCodeChallenge> codeChallenge);

private:
    friend struct velmora_sim::Access;
    velmora_sim::EntryMark entry_;
    std::optional<uint64_t> clientId_;
    std::optional<std::string> scopes_;
    std::optional<std::string> codeChallenge_;
};

class ActivityTimestamps {
public:
    explicit ActivityTimestamps();
    ActivityTimestamps(ActivityTimestamps const&);
    ActivityTimestamps(ActivityTimestamps&&) noexcept;
    ActivityTimestamps& operator=(ActivityTimestamps const&);
    ActivityTimestamps& operator=(ActivityTimestamps&&) noexcept;
    ~ActivityTimestamps();

    void SetStart(uint64_t start);

private:
    friend struct velmora_sim::Access;
    velmora_sim::EntryMark entry_;
    std::optional<uint64_t> start_;
};

class ActivityAssets {
public:
    explicit ActivityAssets();
    ActivityAssets(ActivityAssets const&);
    ActivityAssets(ActivityAssets&&) noexcept;
    ActivityAssets& operator=(ActivityAssets const&);
    ActivityAssets& operator=(ActivityAssets&&) noexcept;
    ~ActivityAssets();

    void SetLargeImage(std::optional<std::string> largeImage);
    void SetLargeText(std::optional<std::string> largeText);
    void SetSmallImage(std::optional<std::string> smallImage);
    void SetSmallText(std::optional<std::string> smallText);

private:
    friend struct velmora_sim::Access;
    velmora_sim::EntryMark entry_;
    std::optional<std::string> largeImage_;
    std::optional<std::string> largeText_;
    std::optional<std::string> smallImage_;
    std::optional<std::string> smallText_;
};

class ActivityParty {
public:
    explicit ActivityParty();
    ActivityParty(ActivityParty const&);
    ActivityParty(ActivityParty&&) noexcept;
    ActivityParty& operator=(ActivityParty const&);
    ActivityParty& operator=(ActivityParty&&) noexcept;
    ~ActivityParty();

    void SetId(std::string id);
    void SetCurrentSize(int32_t currentSize);
    void SetMaxSize(int32_t maxSize);
    void SetPrivacy(ActivityPartyPrivacy privacy);

private:
    friend struct velmora_sim::Access;
    velmora_sim::EntryMark entry_;
    std::optional<std::string> id_;
    std::optional<int32_t> currentSize_;
    std::optional<int32_t> maxSize_;
    std::optional<ActivityPartyPrivacy> privacy_;
};

class ActivitySecrets {
public:
    explicit ActivitySecrets();
    ActivitySecrets(ActivitySecrets const&);
    ActivitySecrets(ActivitySecrets&&) noexcept;
    ActivitySecrets& operator=(ActivitySecrets const&);
    ActivitySecrets& operator=(ActivitySecrets&&) noexcept;
    ~ActivitySecrets();

    void SetJoin(std::string join);

private:
    friend struct velmora_sim::Access;
    velmora_sim::EntryMark entry_;
    std::optional<std::string> join_;
};

class Activity {
public:
    explicit Activity();
    Activity(Activity const&);
    Activity(Activity&&) noexcept;
    Activity& operator=(Activity const&);
    Activity& operator=(Activity&&) noexcept;
    ~Activity();

    void SetType(ActivityTypes type);
    void SetSupportedPlatforms(ActivityGamePlatforms supportedPlatforms);
    void SetDetails(std::optional<std::string> details);
    void SetState(std::optional<std::string> state);
    void SetTimestamps(std::optional<ActivityTimestamps> timestamps);
    void SetAssets(std::optional<ActivityAssets> assets);
    void SetParty(std::optional<ActivityParty> party);
    void SetSecrets(std::optional<ActivitySecrets> secrets);

private:
    friend struct velmora_sim::Access;
    velmora_sim::EntryMark entry_;
    std::optional<ActivityTypes> type_;
    std::optional<ActivityGamePlatforms> supportedPlatforms_;
    std::optional<std::string> details_;
    std::optional<std::string> state_;
    std::optional<ActivityTimestamps> timestamps_;
    std::optional<ActivityAssets> assets_;
    std::optional<ActivityParty> party_;
    std::optional<ActivitySecrets> secrets_;
};

class UserHandle {
public:
    enum class AvatarType {
        Png = 2,
    };

    UserHandle(UserHandle const&);
    UserHandle(UserHandle&&) noexcept;
    UserHandle& operator=(UserHandle const&);
    UserHandle& operator=(UserHandle&&) noexcept;
    ~UserHandle();

    operator bool() const;
    std::string DisplayName() const;
    std::string AvatarUrl(AvatarType animatedType, AvatarType staticType) const;
    StatusType Status() const;

private:
    friend struct velmora_sim::Access;
    velmora_sim::EntryMark entry_;
    UserHandle();
    bool valid_ = false;
    uint64_t id_ = 0;
    std::string displayName_;
    std::string avatarUrl_;
    int32_t status_ = 0;
};

class RelationshipHandle {
public:
    RelationshipHandle(RelationshipHandle const&);
    RelationshipHandle(RelationshipHandle&&) noexcept;
    RelationshipHandle& operator=(RelationshipHandle const&);
    RelationshipHandle& operator=(RelationshipHandle&&) noexcept;
    ~RelationshipHandle();

    // Every handle the simulator gives out is valid.
    operator bool() const { return true; }
    RelationshipType DiscordRelationshipType() const;
    uint64_t Id() const;
    std::optional<UserHandle> User() const;

private:
    friend struct velmora_sim::Access;
    velmora_sim::EntryMark entry_;
    RelationshipHandle();
    uint64_t id_ = 0;
    int32_t type_ = 0;
    std::optional<UserHandle> user_;
};

class Client {
public:
    enum class Status {
        Disconnected = 0,
        Connecting = 1,
        Connected = 2,
        Ready = 3,
        Reconnecting = 4,
        Disconnecting = 5,
        HttpWait = 6,
    };

    enum class Error {
        None = 0,
        ConnectionFailed = 1,
        UnexpectedClose = 2,
        ConnectionCanceled = 3,
    };

    using LogCallback = std::function<void(std::string message, LoggingSeverity severity)>;
    using ActivityJoinCallback = std::function<void(std::string joinSecret)>;
    using OnStatusChanged = std::function<void(Status status, Error error, int32_t errorDetail)>;
    using TokenExpirationCallback = std::function<void()>;
    using AuthorizationCallback = std::function<void(ClientResult result, std::string code, std::string redirectUri)>;
    using TokenExchangeCallback =
        std::function<void(ClientResult result, std::string accessToken, std::string refreshToken,
                           AuthorizationTokenType tokenType, int32_t expiresIn, std::string scopes)>;
    using RevokeTokenCallback = std::function<void(ClientResult result)>;
    using UpdateTokenCallback = std::function<void(ClientResult result)>;
    using UpdateRichPresenceCallback = std::function<void(ClientResult result)>;
    using SendActivityInviteCallback = std::function<void(ClientResult result)>;

    explicit Client();
    Client(Client const&) = delete;
    Client& operator=(Client const&) = delete;
    Client(Client&&) noexcept;
    Client& operator=(Client&&) noexcept;
    ~Client();

    void AddLogCallback(LogCallback callback, LoggingSeverity minSeverity);
    void SetActivityJoinCallback(ActivityJoinCallback callback);
    void SetStatusChangedCallback(OnStatusChanged callback);
    // Run once per token given to UpdateToken, when that token nears its
    // expiry or has expired; never while the client is Disconnected.
    void SetTokenExpirationCallback(TokenExpirationCallback callback);
    bool RegisterLaunchCommand(uint64_t applicationId, std::string command);
    void SetApplicationId(uint64_t applicationId);
    Status GetStatus() const;

    AuthorizationCodeVerifier CreateAuthorizationCodeVerifier();
    static std::string GetDefaultPresenceScopes();
    void Authorize(AuthorizationArgs args, AuthorizationCallback callback);
    // Ends the authorization in progress, if any, whose callback then gets
    // Aborted; the window shown to the player stays open.
    void AbortAuthorize();
    void GetToken(uint64_t applicationId, std::string const& code, std::string const& codeVerifier,
                  std::string const& redirectUri, TokenExchangeCallback callback);
    void RefreshToken(uint64_t applicationId, std::string const& refreshToken, TokenExchangeCallback callback);
    // Revokes every access and refresh token of the user's grant, given any
    // valid one of them: how a game signs the player out.
    void RevokeToken(uint64_t applicationId, std::string const& token, RevokeTokenCallback callback);
    void UpdateToken(AuthorizationTokenType tokenType, std::string token, UpdateTokenCallback callback);
    void Connect();
    // Walks the client through Disconnecting to Disconnected, reported to
    // the status callback; requests in flight still get their answers.
    void Disconnect();

    void UpdateRichPresence(Activity activity, UpdateRichPresenceCallback callback);
    void ClearRichPresence();
    void SendActivityInvite(uint64_t userId, std::string const& content, SendActivityInviteCallback callback);
    std::vector<RelationshipHandle> GetRelationships() const;

private:
    friend struct velmora_sim::Access;
    velmora_sim::EntryMark entry_;
    std::shared_ptr<velmora_sim::ClientState> state_;
};

}  // namespace discordpp

#ifdef DISCORDPP_IMPLEMENTATION
// Nothing to instantiate: libdiscord_partner_sdk.so defines the binding.
#endif
