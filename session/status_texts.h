// The status line's texts, shown to the player as they stand; all ASCII.
#pragma once

namespace velmora_discord::status_text {

// Also what the line shows before the first showStatus call, as g_socialStatus starts with it.
// These arrays have static storage, so a pointer to one stays good for a reader that holds it
// while the line changes. A text added here goes into kEvery too: the connection table's test
// looks up there, by content, each text a step returns.
inline constexpr char kNotSignedIn[] = "Not signed in to Discord";
inline constexpr char kAuthorizationRequired[] = "Discord authorization required";
inline constexpr char kRestoring[] = "Restoring encrypted Discord session";
inline constexpr char kConnected[] = "Connected to Discord";
inline constexpr char kReconnecting[] = "Reconnecting to Discord";
inline constexpr char kDisconnected[] = "Discord disconnected: click Connect";
inline constexpr char kOpeningAuthorization[] = "Opening Discord authorization";
inline constexpr char kAuthorizationCouldNotStart[] = "Discord authorization could not start";
inline constexpr char kAuthorizationFailed[] = "Discord authorization cancelled or failed";
inline constexpr char kExchangingCode[] = "Exchanging Discord authorization code";
inline constexpr char kExchangeFailed[] = "Discord token exchange failed; check public-client settings";
// The connection table's test allows this text only on Event::TokenRefused, so a failure that a
// later try may get past, such as Event::TokenAgain, must show another.
inline constexpr char kSessionExpired[] = "Saved Discord session expired; authorize Discord again";
inline constexpr char kConnecting[] = "Connecting to Discord";
inline constexpr char kTokenUpdateFailed[] = "Discord token update failed";
inline constexpr char kUnreachable[] = "Discord unreachable; retrying";

// Every one of them, so a check that the line holds one of them knows them all.
inline constexpr char const* kEvery[] = {
    kNotSignedIn,
    kAuthorizationRequired,
    kRestoring,
    kConnected,
    kReconnecting,
    kDisconnected,
    kOpeningAuthorization,
    kAuthorizationCouldNotStart,
    kAuthorizationFailed,
    kExchangingCode,
    kExchangeFailed,
    kSessionExpired,
    kConnecting,
    kTokenUpdateFailed,
    kUnreachable,
};

}  // namespace velmora_discord::status_text
