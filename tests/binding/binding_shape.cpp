// Compiles only if the SDK header has the published binding's shape where
// code written against our stand-in would otherwise break on the real one.
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "discordpp.h"

namespace {

// True when T can be copy-list-initialized from {}: false for an explicit
// default constructor, as the published binding declares them.
template <class T>
concept ImplicitlyDefaultConstructible = requires(void (*take)(T)) {
    take({});
};

template <class T>
constexpr bool kExplicitDefault = std::is_default_constructible_v<T> && !ImplicitlyDefaultConstructible<T>;

static_assert(kExplicitDefault<discordpp::Client>);
static_assert(kExplicitDefault<discordpp::Activity>);
static_assert(kExplicitDefault<discordpp::ActivityTimestamps>);
static_assert(kExplicitDefault<discordpp::ActivityAssets>);
static_assert(kExplicitDefault<discordpp::ActivityParty>);
static_assert(kExplicitDefault<discordpp::ActivitySecrets>);
static_assert(kExplicitDefault<discordpp::AuthorizationArgs>);

// Handles test as bool without a cast, e.g. `bool const valid = user;`.
static_assert(std::is_convertible_v<discordpp::UserHandle, bool>);
static_assert(std::is_convertible_v<discordpp::RelationshipHandle, bool>);

static_assert(static_cast<int>(discordpp::ErrorType::HTTPError) == 2);

// Sign-out: the token by reference, the callback given only the result.
static_assert(
    std::is_same_v<decltype(&discordpp::Client::RevokeToken),
                   void (discordpp::Client::*)(uint64_t, std::string const&, discordpp::Client::RevokeTokenCallback)>);
static_assert(
    std::is_same_v<discordpp::Client::RevokeTokenCallback, std::function<void(discordpp::ClientResult result)>>);

// The pump: the C function and the binding's inline wrapper around it.
static_assert(std::is_same_v<decltype(&Discord_RunCallbacks), void (*)()>);
static_assert(std::is_same_v<decltype(&discordpp::RunCallbacks), void (*)()>);

}  // namespace
