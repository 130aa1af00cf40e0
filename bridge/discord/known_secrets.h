// The secrets the library has handled for the current client, blanked by
// value in the SDK's log lines it forwards: the net behind the shapes of
// log_redaction.h, for a shape not known yet and for a value an SDK wrapped
// onto its next line.
//
// Two copies of the set, each a fixed array of values and an index of their
// pieces, and each with a count of the changes begun in it. The one writer
// (under the SDK lock) changes one copy and then the other, the copy's count
// odd while it does, so at every moment one copy holds a whole set. A reader
// searches a copy whose count was even, loading each of its bytes
// atomically, and looks at the count again: if it moved on, the reader
// searches the other copy instead. So a line is blanked for one whole set,
// before or after a change, never half of one; or, when the set changed
// after the search had found a value in the line, or changes kept coming
// through a few searches, blanked whole. Neither side ever waits for the
// other: the writer does not know of readers, a reader only searches again.
// Each copy is fixed: the values' bytes (32 KiB) and the index (64 KiB).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "bridge/discord/sdk_lock.h"

namespace velmora_discord {

// The newest values remembered are kept: a sign-in's verifier, code, access
// token and refresh token, and the pairs of two renewals after it.
inline constexpr size_t kKnownSecrets = 8;
// Of a longer value only its first bytes are kept; a saved refresh token is no longer.
inline constexpr size_t kLongestKnownSecret = 4096;
// A shorter value is not kept: ordinary text holds runs that short. Discord's
// tokens, codes and verifiers are longer.
inline constexpr size_t kShortestKnownSecret = 8;
// Besides a whole value, every piece of one this long or longer is blanked.
inline constexpr size_t kShortestBlankedPiece = 12;

// Keeps a copy of value, wiped when it is dropped, until forgetKnownSecrets
// or until kKnownSecrets newer ones have come. A value kept already counts
// as the newest again.
void rememberKnownSecret(std::string_view value) VELMORA_REQUIRES(g_sdkMutex);

// Drops every value kept, wiping it, when the client stops or is replaced.
void forgetKnownSecrets() VELMORA_REQUIRES(g_sdkMutex);

// Blanks in line, each byte '*', every value kept wherever it appears, whole,
// and every piece of one kShortestBlankedPiece bytes or longer, also where
// pieces of two values overlap. Any thread, also while the writer changes the
// set, which may then blank the whole line (see above). Takes no lock,
// allocates nothing and never waits.
void blankKnownSecrets(std::string& line) noexcept;

}  // namespace velmora_discord
