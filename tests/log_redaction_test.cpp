// The SDK's log lines as the library forwards them: the shapes secrets take
// blanked, everything else as it came.
#include <gtest/gtest.h>

#include <string>

#include "bridge/discord/log_redaction.h"

namespace velmora_tests {
namespace {

struct Line {
    char const* name;
    std::string given;
    std::string forwarded;
};

TEST(LogRedaction, BlanksWhatFollowsTheShapesOfSecretsAndNothingElse) {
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
    };
    for (Line const& line : lines) {
        SCOPED_TRACE(line.name);
        std::string forwarded = line.given;
        velmora_discord::blankSecrets(forwarded);
        EXPECT_EQ(forwarded, line.forwarded);
    }
}

}  // namespace
}  // namespace velmora_tests
