#include "friends/friend_records.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <exception>

#include "bridge/base/diagnostic.h"

namespace velmora_discord {
namespace {

using discordpp::UserHandle;

constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kHighBits = 0x8080808080808080ULL;

// Non-zero when a byte of the word is below 0E or from 80 on: the word may
// hold a tab, a line break, a zero byte or non-ASCII. The lowest such byte
// sets its top bit either way, and bytes below it borrow nothing.
uint64_t bytesToLookAt(uint64_t word) { return ((word - 0x0E * kOnes) | word) & kHighBits; }

// Replaces the tab, line feed or carriage return at byte with a space, which
// would break the record apart; answers whether the byte is plain ASCII.
bool cleanByte(char& byte) {
    if (byte == '\t' || byte == '\n' || byte == '\r') {
        byte = ' ';
    }
    return byte != 0 && static_cast<unsigned char>(byte) < 0x80U;
}

bool cleanBytes(char* bytes, size_t size) {
    bool plainAscii = true;
    for (size_t at = 0; at < size; ++at) {
        plainAscii &= cleanByte(bytes[at]);
    }
    return plainAscii;
}

bool cleanWord(char* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return bytesToLookAt(word) == 0 || cleanBytes(bytes, sizeof word);
}

// Cleans a field in place a word at a time, looking at single bytes only in
// a word that may need it; answers whether the field is plain ASCII.
bool cleanField(char* field, size_t size) {
    if (size < sizeof(uint64_t)) {
        return cleanBytes(field, size);
    }
    bool plainAscii = true;
    size_t at = 0;
    for (; size - at >= sizeof(uint64_t); at += sizeof(uint64_t)) {
        plainAscii &= cleanWord(field + at);
    }
    // The last word overlaps bytes already cleaned, which cleaning keeps.
    if (at < size) {
        plainAscii &= cleanWord(field + size - sizeof(uint64_t));
    }
    return plainAscii;
}

// Room for any decimal written here: 20 digits of a uint64_t, 11 characters of an int32_t.
constexpr size_t kLongestDecimal = 24;

template <class Number>
char* writeDecimal(char* out, Number number) {
    return std::to_chars(out, out + kLongestDecimal, number).ptr;
}

char* writeText(char* out, std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

}  // namespace

FriendRecords::Record FriendRecords::operator[](size_t index) const noexcept {
    Span const& span = spans_[index];
    return {std::string_view(bytes_.data() + span.offset, span.size), span.isPlainAscii};
}

void FriendRecords::reserve(size_t records) { spans_.reserve(records); }

void FriendRecords::append(uint64_t id, std::string_view displayName, int32_t status, std::string_view avatarUrl) {
    // Room for the two decimals, the two texts, three tabs and the zero byte.
    size_t const longest = 2 * kLongestDecimal + displayName.size() + avatarUrl.size() + 4;
    size_t const offset = bytes_.size();
    bytes_.resize(offset + longest);
    char* out = bytes_.data() + offset;
    out = writeDecimal(out, id);
    *out++ = '\t';
    char* const name = out;
    out = writeText(out, displayName);
    *out++ = '\t';
    out = writeDecimal(out, status);
    *out++ = '\t';
    char* const avatar = out;
    out = writeText(out, avatarUrl);
    *out = '\0';
    bool const nameIsPlain = cleanField(name, displayName.size());
    bool const avatarIsPlain = cleanField(avatar, avatarUrl.size());
    size_t const size = static_cast<size_t>(out - (bytes_.data() + offset));
    bytes_.resize(offset + size + 1);
    spans_.push_back({offset, size, nameIsPlain && avatarIsPlain});
}

FriendRecords readFriendRecords(discordpp::Client const& client) {
    FriendRecords records;
    try {
        if (client.GetStatus() != discordpp::Client::Status::Ready) {
            return records;
        }
        auto const relationships = client.GetRelationships();
        records.reserve(std::min(relationships.size(), kMostFriendRecords));
        for (auto const& relationship : relationships) {
            if (relationship.DiscordRelationshipType() != discordpp::RelationshipType::Friend) {
                continue;
            }
            auto const user = relationship.User();
            if (!user || !*user) {
                continue;
            }
            std::string const displayName = user->DisplayName();
            std::string const avatarUrl = user->AvatarUrl(UserHandle::AvatarType::Png, UserHandle::AvatarType::Png);
            auto const status = static_cast<int32_t>(user->Status());
            records.append(relationship.Id(), displayName, status, avatarUrl);
            if (records.size() == kMostFriendRecords) {
                break;
            }
        }
    } catch (std::exception const& error) {
        diagnostic("GetRelationships: ", error.what());
    }
    return records;
}

}  // namespace velmora_discord
