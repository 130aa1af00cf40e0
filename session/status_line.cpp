/*
 * Keeps the current text as one atomic pointer that showStatus replaces and currentStatus loads;
 * nothing is copied, so a text must outlive every reader.
 */
#include "session/status_line.h"

#include <atomic>

#include "session/status_texts.h"

namespace velmora_discord {
namespace {

std::atomic<char const*> g_socialStatus{status_text::kNotSignedIn};

}  // namespace

void showStatus(char const* text) noexcept { g_socialStatus.store(text, std::memory_order_release); }

char const* currentStatus() noexcept { return g_socialStatus.load(std::memory_order_acquire); }

}  // namespace velmora_discord
