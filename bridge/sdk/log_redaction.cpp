#include "bridge/sdk/log_redaction.h"

#include <string_view>

namespace velmora_discord {
namespace {

constexpr std::string_view kBearer = "bearer ";
constexpr std::string_view kSecretFields[] = {"access_token", "refresh_token", "code_verifier", "code"};

bool isNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
}

char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (size_t at = 0; at < prefix.size(); ++at) {
        if (lowered(text[at]) != prefix[at]) {
            return false;
        }
    }
    return true;
}

size_t skipSpaces(std::string const& line, size_t at) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) {
        ++at;
    }
    return at;
}

// Blanks the bytes from at up to the first one that ends a value; returns where it stopped.
size_t blankValue(std::string& line, size_t at, std::string_view ends) {
    for (; at < line.size() && ends.find(line[at]) == std::string_view::npos; ++at) {
        line[at] = '*';
    }
    return at;
}

// The field named at at, if it is one of the secret fields and a whole name.
size_t secretFieldLength(std::string const& line, size_t at) {
    if (at > 0 && isNameCharacter(line[at - 1])) {
        return 0;
    }
    std::string_view const rest = std::string_view(line).substr(at);
    for (std::string_view const field : kSecretFields) {
        if (rest.starts_with(field) && (rest.size() == field.size() || !isNameCharacter(rest[field.size()]))) {
            return field.size();
        }
    }
    return 0;
}

// Blanks the value of the field whose name ends at end: "name": "value" or name=value.
size_t blankFieldValue(std::string& line, size_t end) {
    size_t at = end;
    if (at < line.size() && line[at] == '"') {
        at = skipSpaces(line, at + 1);
        if (at >= line.size() || line[at] != ':') {
            return end;
        }
        at = skipSpaces(line, at + 1);
        if (at >= line.size() || line[at] != '"') {
            return end;
        }
        return blankValue(line, at + 1, "\"");
    }
    if (at < line.size() && line[at] == '=') {
        return blankValue(line, at + 1, "& \t\r\n\"',;");
    }
    return end;
}

}  // namespace

void blankSecrets(std::string& line) noexcept {
    size_t at = 0;
    while (at < line.size()) {
        if (startsWithIgnoringCase(std::string_view(line).substr(at), kBearer) &&
            (at == 0 || !isNameCharacter(line[at - 1]))) {
            at = blankValue(line, skipSpaces(line, at + kBearer.size()), " \t\r\n\"',;");
            continue;
        }
        if (size_t const length = secretFieldLength(line, at)) {
            at = blankFieldValue(line, at + length);
            continue;
        }
        ++at;
    }
}

}  // namespace velmora_discord
