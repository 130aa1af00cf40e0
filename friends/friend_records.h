#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/discord/sdk_lock.h"
#include "discordpp.h"

namespace velmora_discord {

// At most this many friends are listed per call.
inline constexpr size_t kMostFriendRecords = 2000;

// The records of one listing, in plain memory: one buffer, each record in it
// followed by a zero byte, so a record can go to the virtual machine where
// it lies.
class FriendRecords {
public:
    struct Record {
        std::string_view text;  // followed by a zero byte
        bool isPlainAscii;      // no zero byte, nothing from 80 on: NewStringUTF takes it as it is
    };

    size_t size() const noexcept { return spans_.size(); }
    Record operator[](size_t index) const noexcept;

    // Appends "id<TAB>display name<TAB>status<TAB>avatar URL", every tab,
    // line feed and carriage return of the two texts replaced by a space.
    // A throw leaves the records as they were.
    void append(uint64_t id, std::string_view displayName, int32_t status, std::string_view avatarUrl);
    void reserve(size_t records);

private:
    struct Span {
        size_t offset;
        size_t size;
        bool isPlainAscii;
    };

    std::string bytes_;
    std::vector<Span> spans_;
};

// Everything a listing reads of the SDK: the records of the first
// kMostFriendRecords Discord friends of a Ready client, in the SDK's order.
// Makes no JNI call, and no SDK handle it takes outlives it. A standard
// exception ends the walk with a diagnostic line and keeps the records read
// so far.
FriendRecords readFriendRecords(discordpp::Client const& client) VELMORA_REQUIRES(g_sdkMutex);

}  // namespace velmora_discord
