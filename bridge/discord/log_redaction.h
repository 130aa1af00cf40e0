// The SDK's own log lines, made safe to forward: some SDK builds write the
// bearer token, or a request's tokens, code or verifier, into them.
#pragma once

#include <string>

namespace velmora_discord {

// Blanks, in place, the values of the shapes secrets take in such lines:
// the word after "Bearer" and white space; an Authorization header's
// credentials, whatever its scheme; and the values of the fields
// access_token, refresh_token, id_token, code, code_verifier,
// client_secret and token, their names in snake or camel case and any case,
// also as the last part of a dotted name (oauth2.refresh_token), as JSON
// string fields (also quoted inside a JSON string once, \"name\":\"value\",
// or twice, \\\"name\\\"), after = or : with or without spaces, or in a form
// URL-encoded inside the line (%26name%3Dvalue%26). A value in double or
// single quotes goes whole, an escaped quote within it too. Each blanked
// byte becomes '*'. Allocates nothing and takes no lock.
void blankSecrets(std::string& line) noexcept;

// What a line of the SDK's goes through before it is forwarded: the shapes
// above blanked, then every secret the library handled (known_secrets.h).
void blankForwardedLine(std::string& line) noexcept;

}  // namespace velmora_discord
