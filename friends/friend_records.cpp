#include "friends/friend_records.h"

#include <algorithm>
#include <charconv>
#include <exception>

#include "bridge/boundary.h"

namespace velmora_discord {
namespace {

using discordpp::UserHandle;

// Tabs and line breaks would break the record apart.
std::string cleanedField(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return text;
}

template <class Number>
std::string_view decimal(Number number, char (&digits)[24]) {
    auto const written = std::to_chars(digits, digits + sizeof digits, number);
    return {digits, static_cast<size_t>(written.ptr - digits)};
}

std::string friendRecord(discordpp::RelationshipHandle const& relationship, UserHandle const& user) {
    std::string const displayName = cleanedField(user.DisplayName());
    std::string const avatarUrl = cleanedField(user.AvatarUrl(UserHandle::AvatarType::Png, UserHandle::AvatarType::Png));
    char statusDigits[24];
    std::string_view const status = decimal(static_cast<int32_t>(user.Status()), statusDigits);
    char idDigits[24];
    std::string_view const id = decimal(relationship.Id(), idDigits);

    std::string record;
    record.reserve(id.size() + displayName.size() + status.size() + avatarUrl.size() + 3);
    record.append(id).append(1, '\t').append(displayName).append(1, '\t');
    record.append(status).append(1, '\t').append(avatarUrl);
    return record;
}

}  // namespace

std::vector<std::string> gatherFriendRecords(discordpp::Client const& client) {
    std::vector<std::string> records;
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
            records.push_back(friendRecord(relationship, *user));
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
