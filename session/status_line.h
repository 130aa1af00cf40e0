// The status line: always one of the fixed texts in status_texts.h. Written
// by the session under the SDK lock, where it changes with the state it
// reports; read without a lock, as the pointer to its text is published whole.
#pragma once

namespace velmora_discord {

void showStatus(char const* text) noexcept;
char const* currentStatus() noexcept;

}  // namespace velmora_discord
