#include "bridge/discord/log_redaction.h"

#include <string_view>

namespace velmora_discord {
namespace {

// The names of fields whose values are secrets, as compared: lower case,
// without the underscores of snake case, so accessToken, access_token and
// ACCESS_TOKEN are one name.
constexpr std::string_view kSecretFields[] = {"accesstoken",  "refreshtoken", "idtoken", "codeverifier",
                                              "clientsecret", "code",         "token"};
constexpr std::string_view kBearer = "bearer";
constexpr std::string_view kAuthorization = "authorization";
// What ends a value that is not quoted.
constexpr std::string_view kValueEnds = "& \t\r\n\"',;}\\";

bool isNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

size_t skipSpaces(std::string_view line, size_t at) {
    while (at < line.size() && isSpace(line[at])) {
        ++at;
    }
    return at;
}

// The end of the name that starts at at: a run of name characters.
size_t nameEnd(std::string_view line, size_t at) {
    while (at < line.size() && isNameCharacter(line[at])) {
        ++at;
    }
    return at;
}

// Whether the name equals field, case and underscores aside.
bool namesField(std::string_view name, std::string_view field) {
    size_t at = 0;
    for (char const c : name) {
        if (c == '_') {
            continue;
        }
        if (at == field.size() || lowered(c) != field[at]) {
            return false;
        }
        ++at;
    }
    return at == field.size();
}

bool isSecretField(std::string_view name) {
    for (std::string_view const field : kSecretFields) {
        if (namesField(name, field)) {
            return true;
        }
    }
    return false;
}

void blank(std::string& line, size_t from, size_t to) {
    for (; from < to; ++from) {
        line[from] = '*';
    }
}

// How a quote at at is written: 0 for a plain one, 1 for one escaped once
// (\", as in JSON quoted inside a JSON string); none when there is no quote.
int quoteDepthAt(std::string_view line, size_t at) {
    if (at < line.size() && line[at] == '"') {
        return 0;
    }
    if (at + 1 < line.size() && line[at] == '\\' && line[at + 1] == '"') {
        return 1;
    }
    return -1;
}

// The end of a quoted value of that depth that starts at at: the quote
// (and, escaped, its backslash) that closes it. A quote escaped within the
// value is part of it: a plain closing quote follows an even run of
// backslashes, an escaped one a run of 1, 5, 9... (a run of 3 is \\ and \").
size_t quotedValueEnd(std::string_view line, size_t at, int depth) {
    for (size_t quote = at; quote < line.size(); ++quote) {
        if (line[quote] != '"') {
            continue;
        }
        size_t backslashes = 0;
        while (quote - backslashes > at && line[quote - backslashes - 1] == '\\') {
            ++backslashes;
        }
        if (depth == 0 && backslashes % 2 == 0) {
            return quote;
        }
        if (depth == 1 && backslashes % 4 == 1) {
            return quote - 1;
        }
    }
    return line.size();
}

// Blanks the value at at, quoted or not; returns where it ended.
size_t blankValueAt(std::string& line, size_t at) {
    int const depth = quoteDepthAt(line, at);
    size_t const start = depth < 0 ? at : at + 1 + static_cast<size_t>(depth);
    size_t end = depth < 0 ? std::string_view(line).find_first_of(kValueEnds, at) : quotedValueEnd(line, start, depth);
    if (end == std::string_view::npos) {
        end = line.size();
    }
    blank(line, start, end);
    return end;
}

// The value of the secret field whose name ends at end, if the line gives it
// one: "name": "value" in JSON (quoted once or twice), or name=value and
// name: value. A JSON value that is not a string (a number, null) is none.
size_t blankFieldValue(std::string& line, size_t end) {
    std::string_view const text(line);
    int const nameQuote = quoteDepthAt(text, end);
    size_t at = skipSpaces(text, nameQuote < 0 ? end : end + 1 + static_cast<size_t>(nameQuote));
    if (at >= text.size() || (text[at] != ':' && (nameQuote >= 0 || text[at] != '='))) {
        return end;
    }
    at = skipSpaces(text, at + 1);
    if (nameQuote >= 0 && quoteDepthAt(text, at) != nameQuote) {
        return end;
    }
    return blankValueAt(line, at);
}

// An Authorization header's credentials, whatever its scheme: the word after
// the scheme, or the only word.
size_t blankCredentials(std::string& line, size_t end) {
    std::string_view const text(line);
    size_t at = skipSpaces(text, end);
    if (at >= text.size() || text[at] != ':') {
        return end;
    }
    at = skipSpaces(text, at + 1);
    size_t const first = at;
    size_t const firstEnd = text.find_first_of(kValueEnds, first);
    if (firstEnd != std::string_view::npos && isSpace(text[firstEnd])) {
        size_t const second = skipSpaces(text, firstEnd);
        if (second < text.size() && kValueEnds.find(text[second]) == std::string_view::npos) {
            return blankValueAt(line, second);
        }
    }
    return blankValueAt(line, first);
}

// The word after "Bearer" and white space.
size_t blankBearerToken(std::string& line, size_t end) {
    if (end >= line.size() || !isSpace(line[end])) {
        return end;
    }
    return blankValueAt(line, skipSpaces(line, end));
}

}  // namespace

void blankSecrets(std::string& line) noexcept {
    size_t at = 0;
    while (at < line.size()) {
        if (!isNameCharacter(line[at]) || (at > 0 && isNameCharacter(line[at - 1]))) {
            ++at;
            continue;
        }
        size_t const end = nameEnd(line, at);
        std::string_view const name = std::string_view(line).substr(at, end - at);
        if (namesField(name, kBearer)) {
            at = blankBearerToken(line, end);
        } else if (namesField(name, kAuthorization)) {
            at = blankCredentials(line, end);
        } else if (isSecretField(name)) {
            at = blankFieldValue(line, end);
        } else {
            at = end;
        }
    }
}

}  // namespace velmora_discord
