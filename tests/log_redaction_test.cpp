// The SDK's log lines as the library forwards them: the shapes secrets take
// blanked, and the secrets the library handled wherever they appear,
// everything else as it came.
#include <gtest/gtest.h>

#include <string>

#include "bridge/discord/known_secrets.h"
#include "bridge/discord/log_redaction.h"

namespace velmora_tests {
namespace {

// A refresh token an SDK wrapped onto two log calls: its first part after
// the field's name, the rest at the start of the next line.
constexpr char kWrappedToken[] = "wr4pped-R3fr3sh-T0k3n-0f-f0rty-ch4rs-x9";

struct Line {
    char const* name;
    std::string given;
    std::string forwarded;
    // A secret the library handled, which the line may carry without a shape.
    std::string handled{};
};

// Forwards each line as the library does, with the line's handled secret
// known while it does, and none at all after it.
class LogRedaction : public ::testing::Test {
protected:
    ~LogRedaction() override {
        velmora_discord::SdkLock const sdk;
        velmora_discord::forgetKnownSecrets();
    }

    static std::string forwarded(Line const& line) {
        velmora_discord::SdkLock const sdk;
        velmora_discord::rememberKnownSecret(line.handled);
        std::string forwarded = line.given;
        velmora_discord::blankForwardedLine(forwarded);
        velmora_discord::forgetKnownSecrets();
        return forwarded;
    }
};

TEST_F(LogRedaction, BlanksWhatFollowsTheShapesOfSecretsAndNothingElse) {
    Line const lines[] = {
        {"a bearer header", "Authorization: Bearer abc.DEF-123 sent", "Authorization: Bearer *********** sent"},
        {"bearer in lower case at the end", "auth bearer t0k3n", "auth bearer *****"},
        {"a JSON token pair",
         R"({"access_token": "AT1", "token_type": "Bearer", "refresh_token":"RT22", "expires_in": 604800})",
         R"({"access_token": "***", "token_type": "Bearer", "refresh_token":"****", "expires_in": 604800})"},
        {"a form with a code and its verifier",
         "grant_type=authorization_code&code=C0DE&code_verifier=V-3r.1~f&redirect_uri=http://127.0.0.1/cb",
         "grant_type=authorization_code&code=****&code_verifier=********&redirect_uri=http://127.0.0.1/cb"},
        {"a refresh form", "refresh_token=R3fr3sh&client_id=42", "refresh_token=*******&client_id=42"},
        {"a query string", "GET /callback?code=xyz&state=s", "GET /callback?code=***&state=s"},
        {"a JSON code", R"({"code" : "abc"})", R"({"code" : "***"})"},
        {"names that only contain a secret field's", "error_code=5 codes=3 my_access_token=x",
         "error_code=5 codes=3 my_access_token=x"},
        {"a field without a value", R"(access_token missing; "code": 12)", R"(access_token missing; "code": 12)"},
        {"nothing secret", "Connection to the gateway lost; reconnecting in 5 s",
         "Connection to the gateway lost; reconnecting in 5 s"},
        {"an empty line", "", ""},
        {"a bearer word alone", "Bearer", "Bearer"},
        {"a token in a JSON body quoted inside the line", R"(response body="{\"access_token\":\"AT-9\"}" ok)",
         R"(response body="{\"access_token\":\"****\"}" ok)"},
        {"a field written with a colon and a space", "refresh_token: RT-77 rotated", "refresh_token: ***** rotated"},
        {"a field written with spaces around the equals", "code_verifier = V3r1 sent", "code_verifier = **** sent"},
        {"camel case", R"({"accessToken":"AT","refreshToken": "RT","idToken":"IT"})",
         R"({"accessToken":"**","refreshToken": "**","idToken":"**"})"},
        {"any case", "ACCESS_TOKEN=AT1 Code=C1 CLIENT_SECRET=S1", "ACCESS_TOKEN=*** Code=** CLIENT_SECRET=**"},
        {"a client secret", R"({"client_secret": "shh", "client_id": "42"})",
         R"({"client_secret": "***", "client_id": "42"})"},
        {"token as a whole field name", "token=T0K&token_type=Bearer&my_token=x",
         "token=***&token_type=Bearer&my_token=x"},
        {"a value that holds an escaped quote goes whole", R"({"refresh_token":"ab\"cd","scope":"s"})",
         R"({"refresh_token":"******","scope":"s"})"},
        {"an escaped quote inside JSON quoted inside the line", R"(body="{\"code\":\"ab\\\"cd\"}")",
         R"(body="{\"code\":\"********\"}")"},
        {"an Authorization header of another scheme", "Authorization: Basic dXNlcjpwYXNz",
         "Authorization: Basic ************"},
        {"an Authorization header without a scheme", "authorization:abcdef, next", "authorization:******, next"},
        {"bearer after a tab", "Authorization:\tBearer\tT0k3n", "Authorization:\tBearer\t*****"},
        {"bearer after several spaces", "bearer    T0k3n", "bearer    *****"},
        {"a form body URL-encoded inside the line",
         "body=grant_type%3Drefresh_token%26refresh_token%3DR3fr-5h.T0k%26client_id%3D42",
         "body=grant_type%3Drefresh_token%26refresh_token%3D***********%26client_id%3D42"},
        {"a URL-encoded form ending with the token", "sent client_id%3D42%26REFRESH_TOKEN%3dRT-end",
         "sent client_id%3D42%26REFRESH_TOKEN%3d******"},
        {"a field whose name starts with hex digits after a percent sign", "100%accessToken=AT-7 done",
         "100%accessToken=**** done"},
        {"JSON quoted twice inside a JSON record",
         R"({"message":"{\"body\":\"{\\\"refresh_token\\\": \\\"RT-deep-9\\\", \\\"scope\\\": \\\"s\\\"}\"}"})",
         R"({"message":"{\"body\":\"{\\\"refresh_token\\\": \\\"*********\\\", \\\"scope\\\": \\\"s\\\"}\"}"})"},
        {"a dotted field name of a structured logger", "oauth2.refresh_token=RT-dot-5 expires_in=604800",
         "oauth2.refresh_token=******** expires_in=604800"},
        {"a dotted JSON name", R"({"session.accessToken": "AT-j", "session.id": "7"})",
         R"({"session.accessToken": "****", "session.id": "7"})"},
        {"a single-quoted value", "refresh_token='RT-q1' scope='openid'", "refresh_token='*****' scope='openid'"},
        {"a single-quoted dictionary", "{'code': 'C-9x', 'state': 's'}", "{'code': '****', 'state': 's'}"},
        {"the rest of a token wrapped onto the next line", std::string(kWrappedToken + 20) + "&client_id=42",
         "*******************&client_id=42", kWrappedToken},
        {"the line before it, blanked by its shape",
         "grant_type=refresh_token&refresh_token=" + std::string(kWrappedToken, 20),
         "grant_type=refresh_token&refresh_token=********************", kWrappedToken},
    };
    for (Line const& line : lines) {
        SCOPED_TRACE(line.name);
        EXPECT_EQ(forwarded(line), line.forwarded);
    }
}

}  // namespace
}  // namespace velmora_tests
