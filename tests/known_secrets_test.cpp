// The second net of the log path: the secrets the library handled, blanked
// by value in a forwarded line, whole and in every piece of 12 bytes or
// more; readers on several threads while the writer changes the set; and a
// reader stopped in the middle of its search while the writer goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <latch>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bridge/discord/known_secrets.h"
#include "support/page_faults.h"
#include "support/read_stops.h"

namespace velmora_tests {
namespace {

using velmora_discord::blankKnownSecrets;
using velmora_discord::forgetKnownSecrets;
using velmora_discord::kKnownSecrets;
using velmora_discord::rememberKnownSecret;
using velmora_discord::SdkLock;

constexpr char kAlpha[] = "Alpha-0123456789-secret-value";
constexpr char kBravo[] = "Bravo_ZYXWVUTSRQ.9876543210~tk";
// The tail of one is the head of the other.
constexpr char kOverlapFirst[] = "alpha-0123456789-overlap";
constexpr char kOverlapSecond[] = "0123456789-overlap-bravo";

std::string stars(size_t count) { return std::string(count, '*'); }

std::string piece(std::string const& value, size_t from, size_t length) { return value.substr(from, length); }

class KnownSecrets : public ::testing::Test {
protected:
    KnownSecrets() { forget(); }
    ~KnownSecrets() override { forget(); }

    static void remember(std::string const& value) {
        SdkLock const sdk;
        rememberKnownSecret(value);
    }

    static void forget() {
        SdkLock const sdk;
        forgetKnownSecrets();
    }

    static std::string blanked(std::string line) {
        blankKnownSecrets(line);
        return line;
    }
};

struct Case {
    char const* name;
    std::vector<std::string> handled;
    std::string given;
    std::string forwarded;
};

TEST_F(KnownSecrets, BlankEachValueWholeAndEveryPieceOfTwelveBytesOrMore) {
    std::string const alpha = kAlpha;
    std::string const bravo = kBravo;
    Case const cases[] = {
        {"a whole value inside a line",
         {alpha},
         "session " + alpha + " resumed",
         "session " + stars(alpha.size()) + " resumed"},
        {"a piece of 12 bytes", {alpha}, "key=" + piece(alpha, 5, 12) + ";", "key=" + stars(12) + ";"},
        {"a piece of 11 bytes stays", {alpha}, "key=" + piece(alpha, 5, 11) + ";", "key=" + piece(alpha, 5, 11) + ";"},
        {"the rest of a value wrapped onto the next line",
         {alpha},
         piece(alpha, 9, 20) + "&client_id=42",
         stars(20) + "&client_id=42"},
        {"a value that is the whole line", {alpha}, alpha, stars(alpha.size())},
        {"a piece at the end of the line", {alpha}, "cached as " + piece(alpha, 0, 14), "cached as " + stars(14)},
        {"a piece followed by what the value does not hold", {alpha}, piece(alpha, 0, 13) + "XYZ", stars(13) + "XYZ"},
        {"several values",
         {alpha, bravo},
         "a=" + alpha + " b=" + piece(bravo, 3, 15) + " again " + alpha,
         "a=" + stars(alpha.size()) + " b=" + stars(15) + " again " + stars(alpha.size())},
        {"pieces of two values overlapping",
         {kOverlapFirst, kOverlapSecond},
         "x alpha-0123456789-overlap-bravo y",
         "x " + stars(30) + " y"},
        {"a piece of one value running on into a piece of the other",
         {alpha, bravo},
         piece(alpha, 10, 12) + piece(bravo, 0, 12),
         stars(24)},
        {"a value of ten bytes, whole", {"code-10-by"}, "code-10-by!", "**********!"},
        {"a piece of a value of ten bytes stays", {"code-10-by"}, "code-10-", "code-10-"},
        {"a value shorter than eight bytes is not kept", {"short7x"}, "short7x", "short7x"},
        {"a value of one letter repeated",
         {std::string(20, 'a')},
         "b" + std::string(14, 'a') + "b",
         "b" + stars(14) + "b"},
        {"eleven of that letter stay", {std::string(20, 'a')}, std::string(11, 'a'), std::string(11, 'a')},
        {"nothing handled", {}, "session " + alpha, "session " + alpha},
        {"a line shorter than a piece", {alpha}, "Alpha-0", "Alpha-0"},
    };
    for (Case const& each : cases) {
        SCOPED_TRACE(each.name);
        for (std::string const& value : each.handled) {
            remember(value);
        }
        EXPECT_EQ(blanked(each.given), each.forwarded);
        forget();
    }
}

// A value of length bytes drawn as a token's are, the same for each number;
// no two share a piece of 12 bytes.
std::string valueNumbered(size_t number, size_t length = 40) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::mt19937_64 draw(number);
    std::string value;
    for (size_t at = 0; at < length; ++at) {
        value.push_back(kAlphabet[draw() % (sizeof kAlphabet - 1)]);
    }
    return value;
}

TEST_F(KnownSecrets, KeepTheNewestValuesAndForgetThemAll) {
    for (size_t number = 0; number < kKnownSecrets; ++number) {
        remember(valueNumbered(number));
    }
    // Handled again, the first counts as the newest: the second is dropped for the next.
    remember(valueNumbered(0));
    remember(valueNumbered(kKnownSecrets));
    EXPECT_EQ(blanked(valueNumbered(0)), stars(valueNumbered(0).size()));
    EXPECT_EQ(blanked(valueNumbered(1)), valueNumbered(1));
    for (size_t number = 2; number <= kKnownSecrets; ++number) {
        EXPECT_EQ(blanked(valueNumbered(number)), stars(valueNumbered(number).size())) << number;
    }
    forget();
    for (size_t number = 0; number <= kKnownSecrets; ++number) {
        EXPECT_EQ(blanked(valueNumbered(number)), valueNumbered(number)) << number;
    }
}

TEST_F(KnownSecrets, KeepTheFirstBytesOfAValueLongerThanASlot) {
    std::string const longest = valueNumbered(1, velmora_discord::kLongestKnownSecret + 100);
    remember(longest);
    std::string const kept = piece(longest, velmora_discord::kLongestKnownSecret - 40, 40);
    EXPECT_EQ(blanked(kept), stars(40));
    std::string const beyond = piece(longest, velmora_discord::kLongestKnownSecret + 10, 40);
    EXPECT_EQ(blanked(beyond), beyond);
}

// What the set must blank, found the slow way: every byte of a run where
// the line equals a value, at any alignment, 12 bytes long or the whole value.
std::string blankedNaively(std::string line, std::vector<std::string> const& values) {
    std::vector<bool> covered(line.size(), false);
    for (std::string const& value : values) {
        for (size_t at = 0; at < line.size(); ++at) {
            for (size_t offset = 0; offset < value.size(); ++offset) {
                if (at > 0 && offset > 0 && line[at - 1] == value[offset - 1]) {
                    continue;  // not where a run starts
                }
                size_t length = 0;
                while (at + length < line.size() && offset + length < value.size() &&
                       line[at + length] == value[offset + length]) {
                    ++length;
                }
                if (length >= velmora_discord::kShortestBlankedPiece || length == value.size()) {
                    std::fill_n(covered.begin() + static_cast<std::ptrdiff_t>(at), length, true);
                }
            }
        }
    }
    for (size_t at = 0; at < line.size(); ++at) {
        line[at] = covered[at] ? '*' : line[at];
    }
    return line;
}

TEST_F(KnownSecrets, BlankExactlyWhatASearchOfEveryAlignmentFinds) {
    std::mt19937_64 draw(7);
    auto below = [&](size_t bound) { return static_cast<size_t>(draw() % bound); };
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        // Values that share pieces: each may begin with a piece of one before it.
        std::vector<std::string> values;
        for (size_t number = 0; number < 1 + below(kKnownSecrets); ++number) {
            std::string value = valueNumbered(1000 * static_cast<size_t>(round) + number, 8 + below(40));
            if (!values.empty() && below(2) == 0) {
                std::string const& earlier = values[below(values.size())];
                size_t const from = below(earlier.size());
                value = earlier.substr(from, 4 + below(16)) + value;
            }
            values.push_back(value);
        }
        // A line of pieces of them, overlapping or apart, and text between.
        std::string line;
        for (size_t part = 0; part < 2 + below(8); ++part) {
            std::string const& value = values[below(values.size())];
            size_t const from = below(value.size());
            line += below(3) == 0 ? std::string(below(4), ' ') + "=" : "";
            line += value.substr(from, 4 + below(24));
        }
        for (std::string const& value : values) {
            remember(value);
        }
        EXPECT_EQ(blanked(line), blankedNaively(line, values));
        forget();
    }
}

// A reader's line: the steady value, then the head and the tail of one that
// changes, apart. Searched in one copy of the set, the changing value's two
// pieces are blanked both or neither.
struct ReaderLine {
    static constexpr size_t kPieceSize = velmora_discord::kShortestBlankedPiece;
    static constexpr size_t kSteadyAt = 7;

    ReaderLine(std::string const& steady, std::string const& changing)
        : text("steady " + steady + " head " + changing.substr(0, kPieceSize) + " between " +
               changing.substr(changing.size() - kPieceSize)),
          steadySize(steady.size()),
          headAt(kSteadyAt + steady.size() + 6),
          tailAt(text.size() - kPieceSize) {}

    bool blankedAt(std::string const& forwarded, size_t at, size_t size) const {
        return forwarded.compare(at, size, stars(size)) == 0;
    }
    bool keptAt(std::string const& forwarded, size_t at, size_t size) const {
        return forwarded.compare(at, size, text, at, size) == 0;
    }

    std::string text;
    size_t steadySize;
    size_t headAt;
    size_t tailAt;
};

constexpr int kReaders = 4;
constexpr int kWriterRounds = 400;
constexpr size_t kChangingValues = 2 * kKnownSecrets;

// Readers search their lines on kReaders threads for as long as the writer
// runs; every value they check is counted as they find it.
class ReadersWhileTheWriterChanges : public KnownSecrets {
protected:
    struct Seen {
        std::atomic<int> torn{0};
        std::atomic<int> steadyMissed{0};
        std::atomic<int> changingBlanked{0};
        std::atomic<int> changingKept{0};
    };

    template <class Writer>
    void run(Writer const& writer) {
        std::vector<ReaderLine> lines;
        for (size_t number = 0; number < kChangingValues; ++number) {
            lines.emplace_back(valueNumbered(1000), valueNumbered(number));
        }
        std::latch started(kReaders + 1);
        std::atomic<bool> writerDone{false};
        std::vector<std::thread> readers;
        for (int reader = 0; reader < kReaders; ++reader) {
            readers.emplace_back([&, reader] {
                started.arrive_and_wait();
                for (size_t line = static_cast<size_t>(reader); !writerDone.load(); ++line) {
                    check(lines[line % lines.size()]);
                }
            });
        }
        started.arrive_and_wait();
        writer();
        writerDone.store(true);
        for (std::thread& reader : readers) {
            reader.join();
        }
    }

    void check(ReaderLine const& line) {
        std::string forwarded = line.text;
        blankKnownSecrets(forwarded);
        if (!line.blankedAt(forwarded, ReaderLine::kSteadyAt, line.steadySize)) {
            seen.steadyMissed.fetch_add(1);
        }
        bool const head = line.blankedAt(forwarded, line.headAt, ReaderLine::kPieceSize);
        bool const tail = line.blankedAt(forwarded, line.tailAt, ReaderLine::kPieceSize);
        if (head && tail) {
            seen.changingBlanked.fetch_add(1);
        } else if (line.keptAt(forwarded, line.headAt, ReaderLine::kPieceSize) &&
                   line.keptAt(forwarded, line.tailAt, ReaderLine::kPieceSize)) {
            seen.changingKept.fetch_add(1);
        } else {
            seen.torn.fetch_add(1);
        }
    }

    Seen seen;
};

TEST_F(ReadersWhileTheWriterChanges, NeverMissAValueKeptThroughoutNorSeeHalfAChange) {
    remember(valueNumbered(1000));
    run([] {
        for (int round = 0; round < kWriterRounds; ++round) {
            SdkLock const sdk;
            // Handled again, the steady value stays among the newest while the others come and go.
            rememberKnownSecret(valueNumbered(1000));
            rememberKnownSecret(valueNumbered(static_cast<size_t>(round) % kChangingValues));
        }
    });
    EXPECT_EQ(seen.steadyMissed.load(), 0);
    EXPECT_EQ(seen.torn.load(), 0);
    EXPECT_GT(seen.changingBlanked.load(), 0);
    EXPECT_GT(seen.changingKept.load(), 0);
}

TEST_F(ReadersWhileTheWriterChanges, SeeEachForgetWholeOrNotAtAll) {
    run([] {
        for (int round = 0; round < kWriterRounds; ++round) {
            SdkLock const sdk;
            if (round % 4 == 3) {
                forgetKnownSecrets();
            } else {
                rememberKnownSecret(valueNumbered(static_cast<size_t>(round) % kChangingValues));
            }
        }
    });
    EXPECT_EQ(seen.torn.load(), 0);
    EXPECT_GT(seen.changingBlanked.load(), 0);
}

// A line over whole pages, blanked on a thread of its own that stops where it
// first touches a closed page: in the middle of its search, holding the copy
// of the set it searches and what it found there so far.
class AStoppedReader : public KnownSecrets {
protected:
    static constexpr size_t kPages = 4;

    AStoppedReader() : line(filler((kPages + 1) * page_faults::pageSize())), stops(line) {}

    static std::string filler(size_t size) {
        std::string text;
        while (text.size() < size) {
            text += "GET /api/v10/users/@me/relationships 200 OK in 84 ms; ";
        }
        return text.substr(0, size);
    }

    size_t pageAt(size_t page) const { return stops.offsetOf(page); }

    // Where the line first differs from what it should have become: lines
    // of pages, and of secrets, are compared, not printed.
    std::optional<size_t> firstDifferenceFrom(std::string const& expected) const {
        auto const differs = std::mismatch(line.begin(), line.end(), expected.begin(), expected.end()).first;
        if (differs == line.end() && line.size() == expected.size()) {
            return std::nullopt;
        }
        return static_cast<size_t>(differs - line.begin());
    }

    void put(size_t at, std::string const& text) {
        std::copy(text.begin(), text.end(), line.begin() + static_cast<std::ptrdiff_t>(at));
    }

    // Blanks the line on a thread of its own. At each stop, atStop(page) runs
    // on this thread and answers the page to close before the reader goes
    // on, if any. Answers how many times the reader stopped.
    template <class AtStop>
    int blankStopping(AtStop const& atStop) {
        std::thread reader([this] {
            blankKnownSecrets(line);
            stops.done();
        });
        int stopped = 0;
        while (std::optional<size_t> const page = stops.nextStop()) {
            ++stopped;
            stops.letGo(atStop(*page));
        }
        reader.join();
        stops.openAll();
        return stopped;
    }

    std::string line;
    ReadStops stops;
};

TEST_F(AStoppedReader, LeavesTheWriterFreeAndBlanksForTheSetAfterItsChanges) {
    ASSERT_GE(stops.pages(), kPages);
    std::string const steady = valueNumbered(1000);
    std::string const dropped = valueNumbered(1);
    remember(steady);
    remember(dropped);
    // Nothing before the stop to find: the reader has taken no run yet.
    put(pageAt(1) + 100, steady);
    put(pageAt(1) + 300, dropped);
    std::string const given = line;
    stops.close(1);
    int const stopped = blankStopping([&](size_t) {
        // Each of these returns while the reader stays inside its search.
        for (size_t round = 0; round < 100; ++round) {
            if (round % 10 == 0) {
                forget();
            }
            remember(steady);
            remember(valueNumbered(2000 + round));
        }
        return std::optional<size_t>{};
    });
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(firstDifferenceFrom(blankedNaively(given, {steady})), std::nullopt);
}

TEST_F(AStoppedReader, BlanksTheLineWholeWhenTheSetChangedAfterItTookARun) {
    ASSERT_GE(stops.pages(), kPages);
    std::string const steady = valueNumbered(1000);
    std::string const dropped = valueNumbered(1);
    remember(steady);
    remember(dropped);
    // The steady value and the head of the dropped one are found before the
    // stop, its tail after it. Searched half in the set before the change
    // and half in the set after, the tail would stay; blanked in part, the
    // line cannot be searched again.
    put(pageAt(1) - 200, steady);
    size_t const pieceSize = velmora_discord::kShortestBlankedPiece;
    put(pageAt(1) - 100, piece(dropped, 0, pieceSize));
    put(pageAt(1) + 100, piece(dropped, dropped.size() - pieceSize, pieceSize));
    stops.close(1);
    blankStopping([&](size_t) {
        forget();
        remember(steady);
        return std::optional<size_t>{};
    });
    EXPECT_EQ(firstDifferenceFrom(stars(line.size())), std::nullopt);
}

TEST_F(AStoppedReader, WhoseEverySearchAChangeDisturbsGivesUpAfterAFewAndBlanksTheLineWhole) {
    ASSERT_GE(stops.pages(), kPages);
    // More stops than a reader that gives up ever makes; then the pages stay
    // open, and one that did not would find the line at its next search.
    constexpr int kStopsAtMost = 64;
    std::string const steady = valueNumbered(1000);
    remember(steady);
    // Past both stops: each search finds its copy changed before it takes a
    // run. Apart, so that no touch of the one is a touch of the other.
    put(pageAt(3) + 100, steady);
    stops.close(3);
    int changes = 0;
    int const stopped = blankStopping([&](size_t page) -> std::optional<size_t> {
        remember(steady);
        remember(valueNumbered(3000 + static_cast<size_t>(changes)));
        if (++changes == kStopsAtMost) {
            return std::nullopt;
        }
        // Page 1 stops the next search, page 3 this one again.
        return page == 1 ? 3 : 1;
    });
    EXPECT_LT(stopped, kStopsAtMost);
    EXPECT_EQ(firstDifferenceFrom(stars(line.size())), std::nullopt);
}

}  // namespace
}  // namespace velmora_tests
