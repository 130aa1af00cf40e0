// How a friend record is built from its fields: the fields cleaned a word at
// a time, checked against a byte-by-byte reading for every position of an
// interesting byte in fields either side of the word sizes.
#include "friends/friend_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "hex.h"

namespace velmora_discord {
namespace {

using namespace std::string_literals;
using velmora_tests::hexOf;

// Tab, line feed and carriage return become spaces; zero and bytes from 80 on
// make the record other than plain ASCII; everything else stays.
struct Cleaned {
    std::string text;
    bool isPlainAscii;
};

Cleaned cleanedByteByByte(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char byte) { return byte == '\t' || byte == '\n' || byte == '\r'; }, ' ');
    bool const plain = std::none_of(text.begin(), text.end(),
                                    [](char byte) { return byte == 0 || static_cast<unsigned char>(byte) >= 0x80U; });
    return {text, plain};
}

void expectRecordOf(std::string const& displayName, std::string const& avatarUrl) {
    FriendRecords records;
    records.append(42, displayName, 3, avatarUrl);
    ASSERT_EQ(records.size(), 1U);
    Cleaned const name = cleanedByteByByte(displayName);
    Cleaned const avatar = cleanedByteByByte(avatarUrl);
    FriendRecords::Record const record = records[0];
    EXPECT_EQ(hexOf(record.text), hexOf("42\t" + name.text + "\t3\t" + avatar.text))
        << "name " << hexOf(displayName) << ", avatar " << hexOf(avatarUrl);
    EXPECT_EQ(record.isPlainAscii, name.isPlainAscii && avatar.isPlainAscii)
        << "name " << hexOf(displayName) << ", avatar " << hexOf(avatarUrl);
    EXPECT_EQ(record.text.data()[record.text.size()], '\0');
}

// The bytes either side of each class: the three replaced, zero, the first
// and last non-ASCII, and the controls that stay.
constexpr unsigned char kInteresting[] = {0x00, 0x01, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x20, 0x7F, 0x80, 0xC3, 0xFF};

TEST(FriendRecords, EveryByteAtEveryPositionOfEitherField) {
    for (size_t size = 1; size <= 25; ++size) {
        for (size_t position = 0; position < size; ++position) {
            for (unsigned char const byte : kInteresting) {
                std::string field(size, 'a');
                field[position] = static_cast<char>(byte);
                expectRecordOf(field, "https://cdn.example/a.png");
                expectRecordOf("Ayla", field);
            }
        }
    }
}

TEST(FriendRecords, WordsFullOfReplacedBytes) {
    expectRecordOf("\t\n\r\t\n\r\t\n\r\t\n\r\t\n\r\t\n\r", "\r\r\r\r\r\r\r\r\r");
    expectRecordOf("Zo\xC3\xAB\tand\nfriends\r", "");
}

TEST(FriendRecords, EachRecordEndsInAZeroByteAndKeepsItsPlace) {
    FriendRecords records;
    records.append(1, "", 0, "");
    records.append(18446744073709551615ULL, "Max", -1, "u");
    records.append(7, "a\0b"s, 2147483647, "https://cdn.example/7.png");
    ASSERT_EQ(records.size(), 3U);
    EXPECT_EQ(records[0].text, "1\t\t0\t");
    EXPECT_TRUE(records[0].isPlainAscii);
    EXPECT_EQ(records[1].text, "18446744073709551615\tMax\t-1\tu");
    EXPECT_EQ(records[2].text, "7\ta\0b\t2147483647\thttps://cdn.example/7.png"s);
    EXPECT_FALSE(records[2].isPlainAscii);
    for (size_t index = 0; index < records.size(); ++index) {
        EXPECT_EQ(records[index].text.data()[records[index].text.size()], '\0');
    }
}

}  // namespace
}  // namespace velmora_discord
