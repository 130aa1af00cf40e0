// The outcomes of an invite the game polls; all ASCII.
#pragma once

namespace velmora_discord::invite_text {

inline constexpr char kInviteSent[] = "Discord sent the activity invite";
inline constexpr char kInviteRejected[] = "Discord rejected the invite; check friendship and game joinability";

}  // namespace velmora_discord::invite_text
