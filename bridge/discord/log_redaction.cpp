#include "bridge/discord/log_redaction.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "bridge/discord/known_secrets.h"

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
// JSON quoted in JSON quoted in a line is as deep as logs nest it; one more for good measure.
constexpr size_t kDeepestQuote = 3;

enum class Name { Other, Bearer, Authorization, SecretField };

// Looked up, not compared: the line is read a byte at a time.
constexpr std::array<bool, 256> kNameCharacters = [] {
    std::array<bool, 256> names{};
    for (unsigned char c = 0; c < 128; ++c) {
        names[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
                   c == '.';
    }
    return names;
}();

bool isNameCharacter(char c) { return kNameCharacters[static_cast<unsigned char>(c)]; }

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::optional<int> hexDigit(char c) {
    char const lower = lowered(c);
    if (lower >= '0' && lower <= '9') {
        return lower - '0';
    }
    if (lower >= 'a' && lower <= 'f') {
        return lower - 'a' + 10;
    }
    return std::nullopt;
}

// The character a percent escape at at stands for, as URL-encoded forms
// write = and & inside a line: %3D, %26.
std::optional<char> escapedAt(std::string_view line, size_t at) {
    if (at + 2 >= line.size() || line[at] != '%') {
        return std::nullopt;
    }
    std::optional<int> const high = hexDigit(line[at + 1]);
    std::optional<int> const low = hexDigit(line[at + 2]);
    if (!high || !low) {
        return std::nullopt;
    }
    return static_cast<char>(*high * 16 + *low);
}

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

// Whether the name, of that many characters besides underscores, equals
// field, case and underscores aside. Most names of a line differ in length
// from every field, and are told apart by that alone.
bool namesField(std::string_view name, size_t letters, std::string_view field) {
    if (letters != field.size()) {
        return false;
    }
    size_t at = 0;
    for (char const c : name) {
        if (c == '_') {
            continue;
        }
        if (lowered(c) != field[at]) {
            return false;
        }
        ++at;
    }
    return true;
}

// What a name is, by its last dotted part: a structured logger writes
// oauth2.refresh_token for the field refresh_token.
Name kindOf(std::string_view name) {
    size_t const lastDot = name.rfind('.');
    if (lastDot != std::string_view::npos) {
        name.remove_prefix(lastDot + 1);
    }
    size_t const letters = name.size() - static_cast<size_t>(std::count(name.begin(), name.end(), '_'));
    if (namesField(name, letters, kBearer)) {
        return Name::Bearer;
    }
    if (namesField(name, letters, kAuthorization)) {
        return Name::Authorization;
    }
    for (std::string_view const field : kSecretFields) {
        if (namesField(name, letters, field)) {
            return Name::SecretField;
        }
    }
    return Name::Other;
}

void blank(std::string& line, size_t from, size_t to) {
    for (; from < to; ++from) {
        line[from] = '*';
    }
}

// A quote, double or single, as written at its depth: plainly (depth 0),
// escaped once inside a JSON string (\", depth 1), twice (\\\", depth 2):
// 2^depth - 1 backslashes before it.
struct Quote {
    char mark = '"';
    size_t depth = 0;

    // The backslashes and the quote.
    size_t width() const { return size_t{1} << depth; }
};

std::optional<Quote> quoteAt(std::string_view line, size_t at) {
    size_t backslashes = 0;
    while (at + backslashes < line.size() && line[at + backslashes] == '\\') {
        ++backslashes;
    }
    if (at + backslashes == line.size() || (line[at + backslashes] != '"' && line[at + backslashes] != '\'')) {
        return std::nullopt;
    }
    for (size_t depth = 0; depth <= kDeepestQuote; ++depth) {
        Quote const quote{line[at + backslashes], depth};
        if (backslashes + 1 == quote.width()) {
            return quote;
        }
    }
    return std::nullopt;
}

// The end of a value that starts at at inside quote: where the quote that
// closes it begins. A quote escaped within the value is part of it: the
// closing one follows a run of backslashes whose length leaves 2^depth - 1
// over when divided by 2^(depth + 1) (plainly an even run; escaped once a
// run of 1, 5, 9..., as a run of 3 is \\ and \").
size_t quotedValueEnd(std::string_view line, size_t at, Quote quote) {
    for (size_t mark = at; mark < line.size(); ++mark) {
        if (line[mark] != quote.mark) {
            continue;
        }
        size_t backslashes = 0;
        while (mark - backslashes > at && line[mark - backslashes - 1] == '\\') {
            ++backslashes;
        }
        if (backslashes % (2 * quote.width()) == quote.width() - 1) {
            return mark - (quote.width() - 1);
        }
    }
    return line.size();
}

// The end of a value that is not quoted: a character that ends values, or,
// in a URL-encoded form, the escape of one.
size_t unquotedValueEnd(std::string_view line, size_t at, bool urlEncoded) {
    for (; at < line.size(); ++at) {
        if (kValueEnds.find(line[at]) != std::string_view::npos) {
            return at;
        }
        std::optional<char> const escaped = urlEncoded ? escapedAt(line, at) : std::nullopt;
        if (escaped && kValueEnds.find(*escaped) != std::string_view::npos) {
            return at;
        }
    }
    return line.size();
}

// Blanks the value at at, quoted or not; returns where it ended.
size_t blankValueAt(std::string& line, size_t at, bool urlEncoded = false) {
    std::optional<Quote> const quote = quoteAt(line, at);
    size_t const start = quote ? at + quote->width() : at;
    size_t const end = quote ? quotedValueEnd(line, start, *quote) : unquotedValueEnd(line, start, urlEncoded);
    blank(line, start, end);
    return end;
}

// The value of the secret field whose name ends at end, if the line gives it
// one: "name": "value" in JSON (quoted once, twice or more, in double or
// single quotes), or name=value and name: value, the = or : also
// URL-encoded. A JSON value that is not a string (a number, null) is none.
size_t blankFieldValue(std::string& line, size_t end) {
    std::string_view const text(line);
    std::optional<Quote> const nameQuote = quoteAt(text, end);
    size_t at = skipSpaces(text, nameQuote ? end + nameQuote->width() : end);
    std::optional<char> const escaped = nameQuote ? std::nullopt : escapedAt(text, at);
    bool const urlEncoded = escaped == '=' || escaped == ':';
    if (urlEncoded) {
        at += 3;
    } else if (at < text.size() && (text[at] == ':' || (!nameQuote && text[at] == '='))) {
        ++at;
    } else {
        return end;
    }
    at = skipSpaces(text, at);
    if (nameQuote) {
        std::optional<Quote> const valueQuote = quoteAt(text, at);
        if (!valueQuote || valueQuote->depth != nameQuote->depth) {
            return end;
        }
    }
    return blankValueAt(line, at, urlEncoded);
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

// What the name running from at to end is. Right after a percent sign its
// first two characters may be the rest of an escape (%26refresh_token), or
// part of the name (%access_token): either reading that names a field counts.
Name kindOfNameAt(std::string_view line, size_t at, size_t end) {
    Name const kind = kindOf(line.substr(at, end - at));
    if (kind == Name::Other && at > 0 && escapedAt(line, at - 1) && end > at + 2) {
        return kindOf(line.substr(at + 2, end - at - 2));
    }
    return kind;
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
        switch (kindOfNameAt(line, at, end)) {
            case Name::Bearer:
                at = blankBearerToken(line, end);
                break;
            case Name::Authorization:
                at = blankCredentials(line, end);
                break;
            case Name::SecretField:
                at = blankFieldValue(line, end);
                break;
            case Name::Other:
                at = end;
                break;
        }
    }
}

void blankForwardedLine(std::string& line) noexcept {
    blankSecrets(line);
    blankKnownSecrets(line);
}

}  // namespace velmora_discord
