// The social side: rich presence, invites, and the relationships list.
#include <algorithm>
#include <utility>

#include "activity_limits.h"
#include "operations.h"

namespace velmora_sim {
namespace {

using discordpp::ErrorType;
using discordpp::RelationshipType;

Relationship withUser(uint64_t id, RelationshipType type, std::string displayName, std::string avatarUrl,
                      discordpp::StatusType status) {
    Relationship relationship;
    relationship.id = id;
    relationship.type = type;
    relationship.displayName = std::move(displayName);
    relationship.avatarUrl = std::move(avatarUrl);
    relationship.status = static_cast<int32_t>(status);
    return relationship;
}

std::string avatarUrl(uint64_t id, std::string const& hash) {
    return "https://cdn.discordapp.com/avatars/" + std::to_string(id) + "/" + hash + ".png";
}

using PlainRequest = Request<>;

// Discord takes an invite only while the sender's activity can be joined: a
// party with an id, room in it (or no maximum), a join secret, and the
// platform the invite is for.
bool showsJoinableActivity(uint64_t client) {
    std::optional<ShownActivity> const& shown = simulator().session.shownActivity;
    if (!shown || shown->client != client) {
        return false;
    }
    SubmittedActivity const& activity = shown->activity;
    bool const desktop =
        (activity.supportedPlatforms.value_or(0) & static_cast<int>(discordpp::ActivityGamePlatforms::Desktop)) != 0;
    int32_t const size = activity.partySize.value_or(0);
    int32_t const max = activity.partyMax.value_or(0);
    return desktop && activity.hasParty && activity.partyId && !activity.partyId->empty() && size >= 1 &&
           (max == 0 || size < max) && activity.hasSecrets && activity.joinSecret && !activity.joinSecret->empty();
}

}  // namespace

std::vector<Relationship> defaultRelationships() {
    using discordpp::StatusType;
    constexpr uint64_t kAyla = 310000000000000001;
    constexpr uint64_t kBorin = 310000000000000002;
    constexpr uint64_t kZoe = 310000000000000003;
    Relationship friendWithoutUser;
    friendWithoutUser.id = 310000000000000006;
    friendWithoutUser.hasUser = false;
    friendWithoutUser.userValid = false;
    return {
        withUser(kAyla, RelationshipType::Friend, "Ayla Brightwater",
                 avatarUrl(kAyla, "5f1c0a9e7b3d4c2a8e6f0b1d2c3a4e5f"), StatusType::Online),
        withUser(kBorin, RelationshipType::Friend, "Borin Ironmantle",
                 avatarUrl(kBorin, "a0b1c2d3e4f5a6b7c8d9e0f1a2b3c4d5"), StatusType::Idle),
        // Non-ASCII and outside the BMP, as display names often are.
        withUser(kZoe, RelationshipType::Friend, "Zo\xC3\xAB \xF0\x9F\x90\x89",
                 avatarUrl(kZoe, "0e1d2c3b4a5968778695a4b3c2d1e0f9"), StatusType::Offline),
        withUser(310000000000000004, RelationshipType::Blocked, "Grief Bot", "", StatusType::Offline),
        withUser(310000000000000005, RelationshipType::PendingIncoming, "Quiet Stranger", "", StatusType::Online),
        friendWithoutUser,
    };
}

void setRelationships(std::vector<Relationship> relationships) {
    Guard lock = simulator().lock();
    std::swap(simulator().session.relationships, relationships);
}

std::vector<discordpp::RelationshipHandle> relationshipHandles() {
    Guard lock = simulator().lock();
    std::vector<discordpp::RelationshipHandle> handles;
    for (Relationship const& relationship : simulator().session.relationships) {
        handles.push_back(Access::relationship(relationship));
    }
    return handles;
}

void updateRichPresence(uint64_t client, SubmittedActivity activity,
                        discordpp::Client::UpdateRichPresenceCallback callback) {
    Guard lock = simulator().lock();
    Outcome const outcome = takeOutcome(lock, Op::UpdateRichPresence).value_or(Outcome{});
    PlainRequest const asked(client, Op::UpdateRichPresence, outcome, std::move(callback));
    std::optional<ResultFields> refusal = offlineRefusal(lock, Op::UpdateRichPresence, outcome);
    if (!refusal && !withinDiscordLimits(activity)) {
        refusal = ResultFields{.type = ErrorType::ValidationError};
    }
    if (!refusal) {
        refusal = presenceRateLimit(lock);
    }
    if (refusal) {
        queueCompletion(lock, Op::UpdateRichPresence, asked.fail(std::move(*refusal)));
        return;
    }
    ClientState const* submitter = liveClient(lock, client);
    bool const ready = submitter && submitter->status == discordpp::Client::Status::Ready;
    simulator().session.shownActivity = ShownActivity{std::move(activity), client, !ready};
    queueCompletion(lock, Op::UpdateRichPresence, asked.succeed({}));
}

void clearRichPresence() {
    Guard lock = simulator().lock();
    simulator().session.shownActivity.reset();
}

void sendActivityInvite(uint64_t client, uint64_t userId, discordpp::Client::SendActivityInviteCallback callback) {
    Guard lock = simulator().lock();
    Outcome const outcome = takeOutcome(lock, Op::SendActivityInvite).value_or(Outcome{});
    PlainRequest const asked(client, Op::SendActivityInvite, outcome, std::move(callback));
    auto const& relationships = simulator().session.relationships;
    bool const toFriend = std::ranges::any_of(relationships, [userId](Relationship const& r) {
        return r.id == userId && r.type == RelationshipType::Friend;
    });
    std::optional<ResultFields> refusal = offlineRefusal(lock, Op::SendActivityInvite, outcome);
    if (!refusal && (!toFriend || !showsJoinableActivity(client))) {
        refusal = ResultFields{.type = ErrorType::ValidationError};
    }
    queueCompletion(lock, Op::SendActivityInvite, refusal ? asked.fail(std::move(*refusal)) : asked.succeed({}));
}

}  // namespace velmora_sim
