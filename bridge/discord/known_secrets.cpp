#include "bridge/discord/known_secrets.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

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

// Every byte of a copy of the set is loaded and stored through these: a
// reader may search a copy while the writer changes it, and finds that out
// only afterwards, so no access of either side may be a data race.
template <class T>
T loadShared(T const& shared) noexcept {
    static_assert(std::atomic_ref<T>::is_always_lock_free);
    return std::atomic_ref<T>(const_cast<T&>(shared)).load(std::memory_order_relaxed);
}

template <class T>
void storeShared(T& shared, T value) noexcept {
    std::atomic_ref<T>(shared).store(value, std::memory_order_relaxed);
}

// The kPiece bytes at bytes, of a line, as one word.
uint64_t pieceOf(char const* bytes) {
    uint64_t piece = 0;
    std::memcpy(&piece, bytes, kPiece);
    return piece;
}

// The same of the bytes of a copy of the set.
uint64_t sharedPieceOf(char const* shared) {
    std::array<char, kPiece> bytes{};
    for (size_t at = 0; at < kPiece; ++at) {
        bytes[at] = loadShared(shared[at]);
    }
    return pieceOf(bytes.data());
}

struct Hashed {
    size_t home;
    uint32_t tag;
};

constexpr int kIndexBits = std::countr_zero(kIndexSize);

Hashed hashOf(uint64_t piece) {
    // Fibonacci hashing: the top bits of the product depend on every byte of
    // the piece and place it; 16 more bits tell most pieces apart before
    // their bytes are compared.
    uint64_t const hash = piece * 0x9e3779b97f4a7c15ULL;
    return {static_cast<size_t>(hash >> (64 - kIndexBits)), static_cast<uint32_t>(hash >> 32 & 0xffffU) | 1U};
}

// One copy of the set: the values where they are kept and the index of their
// pieces. Only the writer changes it, one value or all of them at a time.
struct KnownSet {
    std::array<std::array<char, kLongestKnownSecret>, kKnownSecrets> values{};
    std::array<size_t, kKnownSecrets> lengths{};
    std::array<uint32_t, kIndexSize> index{};
    size_t held = 0;

    bool holds(size_t slot, std::string_view value) const {
        if (loadShared(lengths[slot]) != value.size()) {
            return false;
        }
        for (size_t at = 0; at < value.size(); ++at) {
            if (loadShared(values[slot][at]) != value[at]) {
                return false;
            }
        }
        return true;
    }

    // Keeps value in the slot over what it held, and zero bytes past its end.
    void hold(size_t slot, std::string_view value) {
        size_t const before = loadShared(lengths[slot]);
        for (size_t at = 0; at < std::max(before, value.size()); ++at) {
            storeShared(values[slot][at], at < value.size() ? value[at] : '\0');
        }
        storeShared(held, loadShared(held) + (before == 0 ? 1U : 0U));
        storeShared(lengths[slot], value.size());
        buildIndex();
    }

    void wipeAll() {
        for (size_t slot = 0; slot < kKnownSecrets; ++slot) {
            for (size_t at = 0; at < loadShared(lengths[slot]); ++at) {
                storeShared(values[slot][at], '\0');
            }
            storeShared(lengths[slot], size_t{0});
        }
        emptyIndex();
        storeShared(held, size_t{0});
    }

    void emptyIndex() {
        for (uint32_t& entry : index) {
            storeShared(entry, 0U);
        }
    }

    void buildIndex() {
        emptyIndex();
        for (size_t slot = 0; slot < kKnownSecrets; ++slot) {
            for (size_t offset = 0; offset + kPiece <= loadShared(lengths[slot]); offset += kStride) {
                indexPiece(slot, offset);
            }
        }
    }

    void indexPiece(size_t slot, size_t offset) {
        char const* const value = values[slot].data();
        uint64_t const piece = sharedPieceOf(value + offset);
        Hashed const hashed = hashOf(piece);
        for (size_t at = hashed.home;; at = (at + 1) % kIndexSize) {
            uint32_t const entry = loadShared(index[at]);
            if (entry == 0) {
                storeShared(index[at], hashed.tag << kTagShift | static_cast<uint32_t>(slot << kOffsetBits | offset));
                return;
            }
            // A piece the value holds at an earlier offset too is found there
            // only, so that a value of one letter repeated costs one entry.
            if (tagOf(entry) == hashed.tag && valueOf(entry) == slot &&
                sharedPieceOf(value + offsetOf(entry)) == piece) {
                return;
            }
        }
    }
};

// A copy of the set with the count of the changes the writer began in it,
// odd while one lasts. The writer changes one copy and then the other, so at
// every moment one of them holds a whole set.
struct Copy {
    std::atomic<uint32_t> changes{0};
    KnownSet set;
};

// The writer changes this copy first; readers try the other first, which a
// change leaves alone for its first half.
constexpr size_t kChangedFirst = 0;
constexpr size_t kChangedLast = 1;

constinit std::array<Copy, 2> g_copies{};

// The writer's own record of when each value came, to drop the oldest.
constinit std::array<uint64_t, kKnownSecrets> g_keptSince VELMORA_GUARDED_BY(g_sdkMutex){};
constinit uint64_t g_remembered VELMORA_GUARDED_BY(g_sdkMutex) = 0;

// The fences of the copies' counts. ThreadSanitizer does not model fences,
// and GCC warns so at each; it needs none here, every byte of a copy being
// loaded and stored atomically.
#if defined(__SANITIZE_THREAD__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wtsan"
#endif
// After the count turns odd: a reader that loads a byte of the change then
// finds the count moved on.
void fenceBeforeChange() noexcept { std::atomic_thread_fence(std::memory_order_release); }
// Before a reader loads the count again, after the bytes it loaded.
void fenceBeforeLookingAgain() noexcept { std::atomic_thread_fence(std::memory_order_acquire); }
#if defined(__SANITIZE_THREAD__)
#pragma GCC diagnostic pop
#endif

template <class Change>
void changeCopy(Copy& copy, Change const& change) {
    uint32_t const begun = copy.changes.load(std::memory_order_relaxed) + 1;
    copy.changes.store(begun, std::memory_order_relaxed);
    fenceBeforeChange();
    change(copy.set);
    // A reader that loads this count sees the whole change.
    copy.changes.store(begun + 1, std::memory_order_release);
}

// Changes one copy and then the other: a value dropped is wiped from both
// before this returns. Readers are never waited for.
template <class Change>
void changeBothCopies(Change const& change) VELMORA_REQUIRES(g_sdkMutex) {
    changeCopy(g_copies[kChangedFirst], change);
    changeCopy(g_copies[kChangedLast], change);
}

// A reader's read of one copy, and whether the writer left it alone.
class CopyRead {
public:
    explicit CopyRead(Copy const& copy) noexcept
        : copy_(copy), changesBefore_(copy.changes.load(std::memory_order_acquire)) {}

    bool begunInAChange() const noexcept { return changesBefore_ % 2 != 0; }

    // Whether every byte loaded of the copy so far was of one whole set: the
    // writer began no change of it since the read began.
    bool unchanged() const noexcept {
        fenceBeforeLookingAgain();
        return copy_.changes.load(std::memory_order_relaxed) == changesBefore_;
    }

    KnownSet const& set() const noexcept { return copy_.set; }

private:
    Copy const& copy_;
    uint32_t changesBefore_;
};

// Where a line equals a value, at one alignment.
struct Run {
    size_t from = 0;
    size_t to = 0;

    bool empty() const { return from >= to; }
};

// The run through piece, at at of line, that entry points to, as far as it
// reaches both ways; none when it is no piece of the value, or one too short
// to blank and not the whole value. In a copy the writer is changing, the
// entry may be of a value no longer there: every entry loaded is one the
// writer stored, of a slot there is, but its offset may lie past the end.
std::optional<Run> runAt(KnownSet const& set, uint32_t entry, std::string_view line, size_t at, uint64_t piece) {
    char const* const value = set.values[valueOf(entry)].data();
    size_t const size = loadShared(set.lengths[valueOf(entry)]);
    size_t const offset = offsetOf(entry);
    if (offset + kPiece > size || sharedPieceOf(value + offset) != piece) {
        return std::nullopt;
    }
    size_t before = 0;
    while (before < at && before < offset && line[at - before - 1] == loadShared(value[offset - before - 1])) {
        ++before;
    }
    size_t after = kPiece;
    while (at + after < line.size() && offset + after < size && line[at + after] == loadShared(value[offset + after])) {
        ++after;
    }
    if (before + after < kShortestBlankedPiece && before + after < size) {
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
    explicit OpenRuns(std::span<char> line) noexcept : line_(line) {}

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

    std::span<char> line_;
    Run older_;
    Run newer_;
};

enum class Searched { kNothingFound, kBlanked, kCopyChanged };

// A search of a line in one copy. The first run found is taken only once the
// copy is seen unchanged until then; otherwise the search ends with the line
// untouched. A line blanked in part for a set that was never whole could not
// be searched again: beside a run blanked there, what is left of a value
// kept throughout may be too short to find.
class LineSearch {
public:
    LineSearch(CopyRead const& read, std::span<char> line) noexcept : read_(read), line_(line), runs_(line) {}
    LineSearch(LineSearch const&) = delete;
    LineSearch& operator=(LineSearch const&) = delete;

    Searched run() noexcept {
        KnownSet const& set = read_.set();
        if (loadShared(set.held) == 0) {
            return Searched::kNothingFound;
        }
        for (size_t at = 0; at + kPiece <= line_.size(); ++at) {
            runs_.blankBefore(at < kStride ? 0 : at - kStride);
            Hashed const hashed = hashOf(pieceOf(line_.data() + at));
            if (loadShared(set.index[hashed.home]) != 0 && !takeRunsAt(hashed, at)) {
                return Searched::kCopyChanged;
            }
        }
        runs_.blankBefore(line_.size());
        return found_ ? Searched::kBlanked : Searched::kNothingFound;
    }

private:
    // Takes the runs through the piece at at; false when the copy changed
    // before the first run of the search. Most pieces of a line are no
    // value's, their first entry empty: this stays out of the loop over the
    // line, which then keeps what it needs in registers.
    [[gnu::noinline]] bool takeRunsAt(Hashed hashed, size_t at) noexcept {
        KnownSet const& set = read_.set();
        uint64_t const piece = pieceOf(line_.data() + at);
        // In a whole set an empty entry ends the probe within a few; in a copy
        // the writer is changing, perhaps none does.
        for (size_t probe = 0; probe < kIndexSize; ++probe) {
            uint32_t const entry = loadShared(set.index[(hashed.home + probe) % kIndexSize]);
            if (entry == 0) {
                break;
            }
            if (tagOf(entry) != hashed.tag) {
                continue;
            }
            if (std::optional<Run> const run = runAt(set, entry, {line_.data(), line_.size()}, at, piece)) {
                if (!found_ && !read_.unchanged()) {
                    return false;
                }
                found_ = true;
                runs_.add(*run);
            }
        }
        return true;
    }

    CopyRead const& read_;
    std::span<char> line_;
    OpenRuns runs_;
    bool found_ = false;
};

// How many searches a line gets, each in the other copy than the one before,
// while changes keep coming. The writer changes the set a few times a
// sign-in, and a change disturbs a line's searches twice at most, once in
// each copy; only changes coming faster than a line is searched, which this
// library never makes, would use them all.
constexpr int kSearchesOfALine = 8;

}  // namespace

void rememberKnownSecret(std::string_view value) {
    value = value.substr(0, kLongestKnownSecret);
    if (value.size() < kShortestKnownSecret) {
        return;
    }
    KnownSet const& now = g_copies[kChangedFirst].set;
    size_t oldest = 0;
    for (size_t slot = 0; slot < kKnownSecrets; ++slot) {
        if (now.holds(slot, value)) {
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
    if (loadShared(g_copies[kChangedFirst].set.held) > 0) {
        changeBothCopies([](KnownSet& copy) { copy.wipeAll(); });
    }
}

// A search the writer disturbed is done again in the other copy, which
// holds a whole set by then unless a newer change has begun. After a few,
// or once a search blanked runs of a copy that then changed, the line is
// blanked whole: blanking too much loses a line of the SDK's; searching a
// copy the writer is changing could miss a value, its index being rebuilt.
void blankKnownSecrets(std::string& line) noexcept {
    if (line.size() < kPiece) {
        return;
    }
    size_t copy = kChangedLast;
    for (int searches = 0; searches < kSearchesOfALine; ++searches, copy = 1 - copy) {
        CopyRead const read(g_copies[copy]);
        if (read.begunInAChange()) {
            continue;
        }
        Searched const searched = LineSearch(read, line).run();
        if (searched == Searched::kCopyChanged) {
            continue;
        }
        if (read.unchanged()) {
            return;
        }
        if (searched == Searched::kBlanked) {
            break;
        }
    }
    std::fill(line.begin(), line.end(), '*');
}

}  // namespace velmora_discord
