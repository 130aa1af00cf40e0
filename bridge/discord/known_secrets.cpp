#include "bridge/discord/known_secrets.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

#include "bridge/base/platform.h"

namespace velmora_discord {
namespace {

// The index holds the piece of kPiece bytes at every kStride-th byte of a
// value: every piece of kShortestBlankedPiece bytes holds one of them whole.
// A line is searched a word at a time, each of its kPiece-byte pieces looked
// up once.
constexpr size_t kPiece = sizeof(uint64_t);
constexpr size_t kStride = 5;
static_assert(kStride + kPiece - 1 <= kShortestBlankedPiece, "each piece blanked holds an indexed one");
static_assert(kShortestKnownSecret >= kPiece, "each value kept holds an indexed piece");

constexpr size_t kPiecesPerValue = (kLongestKnownSecret - kPiece) / kStride + 1;
// At most half full, so looking up a piece no value holds ends within a probe or two.
constexpr size_t kIndexSize = std::bit_ceil(2 * kKnownSecrets * kPiecesPerValue);

// An entry of the index: 16 bits of the piece's hash (never zero, so an
// empty entry is 0), the value it is of and its offset in the value.
constexpr uint32_t kOffsetBits = 12;
constexpr uint32_t kValueBits = 4;
constexpr uint32_t kTagShift = kOffsetBits + kValueBits;
static_assert(kLongestKnownSecret <= 1U << kOffsetBits && kKnownSecrets <= 1U << kValueBits);

uint32_t tagOf(uint32_t entry) { return entry >> kTagShift; }
size_t valueOf(uint32_t entry) { return (entry >> kOffsetBits) & ((1U << kValueBits) - 1); }
size_t offsetOf(uint32_t entry) { return entry & ((1U << kOffsetBits) - 1); }

struct Hashed {
    size_t home;
    uint32_t tag;
};

constexpr int kIndexBits = std::countr_zero(kIndexSize);

Hashed hashOf(char const* piece) {
    uint64_t bits = 0;
    std::memcpy(&bits, piece, kPiece);
    // Fibonacci hashing: the top bits of the product depend on every byte of
    // the piece and place it; 16 more bits tell most pieces apart before
    // their bytes are compared.
    uint64_t const hash = bits * 0x9e3779b97f4a7c15ULL;
    return {static_cast<size_t>(hash >> (64 - kIndexBits)), static_cast<uint32_t>(hash >> 32 & 0xffffU) | 1U};
}

// One copy of the set: the values where they are kept and the index of their pieces.
struct KnownSet {
    std::array<std::array<char, kLongestKnownSecret>, kKnownSecrets> values{};
    std::array<size_t, kKnownSecrets> lengths{};
    std::array<uint32_t, kIndexSize> index{};
    size_t held = 0;

    std::string_view value(size_t slot) const { return {values[slot].data(), lengths[slot]}; }

    // Wipes what the slot held and keeps value there.
    void hold(size_t slot, std::string_view value) {
        wipeBytes(values[slot].data(), lengths[slot]);
        std::copy(value.begin(), value.end(), values[slot].begin());
        held += lengths[slot] == 0 ? 1U : 0U;
        lengths[slot] = value.size();
        buildIndex();
    }

    void wipeAll() {
        for (size_t slot = 0; slot < kKnownSecrets; ++slot) {
            wipeBytes(values[slot].data(), lengths[slot]);
        }
        lengths.fill(0);
        index.fill(0);
        held = 0;
    }

    void buildIndex() {
        index.fill(0);
        for (size_t slot = 0; slot < kKnownSecrets; ++slot) {
            for (size_t offset = 0; offset + kPiece <= lengths[slot]; offset += kStride) {
                indexPiece(slot, offset);
            }
        }
    }

    void indexPiece(size_t slot, size_t offset) {
        char const* const piece = values[slot].data() + offset;
        Hashed const hashed = hashOf(piece);
        for (size_t at = hashed.home;; at = (at + 1) % kIndexSize) {
            uint32_t const entry = index[at];
            if (entry == 0) {
                index[at] = hashed.tag << kTagShift | static_cast<uint32_t>(slot << kOffsetBits | offset);
                return;
            }
            // A piece the value holds at an earlier offset too is found there
            // only, so that a value of one letter repeated costs one entry.
            if (tagOf(entry) == hashed.tag && valueOf(entry) == slot &&
                std::memcmp(values[slot].data() + offsetOf(entry), piece, kPiece) == 0) {
                return;
            }
        }
    }
};

// Set while the writer sleeps until the readers of a copy have left.
constexpr uint32_t kWriterWaits = 1U << 31;

// The copy readers search, and how many readers are in each, with
// kWriterWaits. Sequentially consistent: a reader counts itself in and then
// reads which copy is current, the writer makes the other copy current and
// then reads the count, so either the writer sees the reader or the reader
// sees the change and leaves before it reads.
constinit std::atomic<uint32_t> g_current{0};
constinit std::array<std::atomic<uint32_t>, 2> g_readers{};
constinit std::array<KnownSet, 2> g_copies{};

// The writer's own record of when each value came, to drop the oldest.
constinit std::array<uint64_t, kKnownSecrets> g_keptSince VELMORA_GUARDED_BY(g_sdkMutex){};
constinit uint64_t g_remembered VELMORA_GUARDED_BY(g_sdkMutex) = 0;

// Keeps the current copy unchanged while a reader searches it.
class SearchedCopy {
public:
    SearchedCopy() noexcept {
        for (;;) {
            copy_ = g_current.load();
            g_readers[copy_].fetch_add(1);
            if (g_current.load() == copy_) {
                return;
            }
            // The writer made the other copy current meanwhile and may be changing this one.
            leave();
        }
    }
    SearchedCopy(SearchedCopy const&) = delete;
    SearchedCopy& operator=(SearchedCopy const&) = delete;
    ~SearchedCopy() { leave(); }

    KnownSet const& operator*() const noexcept { return g_copies[copy_]; }

private:
    void leave() noexcept {
        if (g_readers[copy_].fetch_sub(1) == (kWriterWaits | 1U)) {
            wakeWaitersFor(g_readers[copy_], 0);
        }
    }

    uint32_t copy_ = 0;
};

void waitUntilReadersLeft(uint32_t copy) {
    std::atomic<uint32_t>& readers = g_readers[copy];
    for (uint32_t seen = readers.load(); (seen & ~kWriterWaits) != 0; seen = readers.load()) {
        if ((seen & kWriterWaits) != 0 || readers.compare_exchange_strong(seen, seen | kWriterWaits)) {
            waitWhileEqual(readers, seen | kWriterWaits, 0);
        }
    }
    readers.fetch_and(~kWriterWaits);
}

// Changes the copy readers do not search, makes it the one they search, and
// once the last reader of the other has left changes that one the same way:
// a value dropped is wiped from both before this returns.
template <class Change>
void changeBothCopies(Change const& change) VELMORA_REQUIRES(g_sdkMutex) {
    uint32_t const next = 1 - g_current.load();
    waitUntilReadersLeft(next);
    change(g_copies[next]);
    g_current.store(next);
    waitUntilReadersLeft(1 - next);
    change(g_copies[1 - next]);
}

// Where a line equals a value, at one alignment.
struct Run {
    size_t from = 0;
    size_t to = 0;

    bool empty() const { return from >= to; }
};

// The run through the piece at at of line that entry points to, as far as it
// reaches both ways; none when it is no piece of the value, or one too short
// to blank and not the whole value.
std::optional<Run> runAt(KnownSet const& set, uint32_t entry, std::string_view line, size_t at) {
    std::string_view const value = set.value(valueOf(entry));
    size_t const offset = offsetOf(entry);
    if (line.substr(at, kPiece) != value.substr(offset, kPiece)) {
        return std::nullopt;
    }
    size_t before = 0;
    while (before < at && before < offset && line[at - before - 1] == value[offset - before - 1]) {
        ++before;
    }
    size_t after = kPiece;
    while (at + after < line.size() && offset + after < value.size() && line[at + after] == value[offset + after]) {
        ++after;
    }
    if (before + after < kShortestBlankedPiece && before + after < value.size()) {
        return std::nullopt;
    }
    return Run{at - before, at + after};
}

// The runs found and not blanked yet. A run is first found at most kStride - 1
// bytes past its start, and looks one byte further back for where it ends,
// so bytes kStride or more before the piece looked up are blanked as the
// search moves on, and no run found later misses a byte blanked under it.
// Runs are kShortestKnownSecret bytes or longer, so at most two reach past
// that point: the newest, and one that ended within the last kStride bytes.
class OpenRuns {
public:
    explicit OpenRuns(std::string& line) noexcept : line_(line) {}

    // A run found at a later piece than every one before it ends past their
    // start, so it joins the newer or comes after it.
    void add(Run run) noexcept {
        if (!newer_.empty() && run.from <= newer_.to) {
            newer_ = {std::min(newer_.from, run.from), std::max(newer_.to, run.to)};
            if (!older_.empty() && newer_.from <= older_.to) {
                newer_.from = std::min(newer_.from, older_.from);
                older_ = {};
            }
            return;
        }
        blankBefore(older_, line_.size());
        older_ = newer_;
        newer_ = run;
    }

    void blankBefore(size_t end) noexcept {
        if (!newer_.empty()) {
            blankBefore(older_, end);
            blankBefore(newer_, end);
        }
    }

private:
    void blankBefore(Run& run, size_t end) noexcept {
        for (size_t const to = std::min(run.to, end); run.from < to; ++run.from) {
            line_[run.from] = '*';
        }
    }

    std::string& line_;
    Run older_;
    Run newer_;
};

}  // namespace

void rememberKnownSecret(std::string_view value) {
    value = value.substr(0, kLongestKnownSecret);
    if (value.size() < kShortestKnownSecret) {
        return;
    }
    KnownSet const& now = g_copies[g_current.load()];
    size_t oldest = 0;
    for (size_t slot = 0; slot < kKnownSecrets; ++slot) {
        if (now.value(slot) == value) {
            g_keptSince[slot] = ++g_remembered;
            return;
        }
        if (g_keptSince[slot] < g_keptSince[oldest]) {
            oldest = slot;
        }
    }
    g_keptSince[oldest] = ++g_remembered;
    changeBothCopies([&](KnownSet& copy) { copy.hold(oldest, value); });
}

void forgetKnownSecrets() {
    g_keptSince.fill(0);
    if (g_copies[g_current.load()].held > 0) {
        changeBothCopies([](KnownSet& copy) { copy.wipeAll(); });
    }
}

void blankKnownSecrets(std::string& line) noexcept {
    if (line.size() < kPiece) {
        return;
    }
    SearchedCopy const searched;
    KnownSet const& set = *searched;
    if (set.held == 0) {
        return;
    }
    OpenRuns runs(line);
    for (size_t at = 0; at + kPiece <= line.size(); ++at) {
        runs.blankBefore(at < kStride ? 0 : at - kStride);
        Hashed const hashed = hashOf(line.data() + at);
        for (size_t probe = hashed.home; set.index[probe] != 0; probe = (probe + 1) % kIndexSize) {
            if (tagOf(set.index[probe]) != hashed.tag) {
                continue;
            }
            if (std::optional<Run> const run = runAt(set, set.index[probe], line, at)) {
                runs.add(*run);
            }
        }
    }
    runs.blankBefore(line.size());
}

}  // namespace velmora_discord
