package net.quorvane.Velmora.discord;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.params.provider.Arguments.arguments;

import java.util.ArrayList;
import java.util.List;
import java.util.stream.Stream;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord.Relationship;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.CsvSource;
import org.junit.jupiter.params.provider.MethodSource;
import org.junit.jupiter.params.provider.ValueSource;

/** The player's Discord friends as tab-separated records: id, display name, status, avatar URL. */
class FriendsTest {
    private static final int FRIEND = 1;
    private static final int BLOCKED = 2;
    private static final String AVATAR = "https://cdn.discordapp.com/avatars/42/5f1c0a9e7b3d4c2a.png";

    @BeforeEach
    void signIn() {
        Road.signInInteractively();
    }

    @AfterEach
    void leaveNoState() {
        Road.leaveNoState();
    }

    static Stream<Arguments> records() {
        return Stream.of(
                arguments("id, name, status and URL", Relationship.of(42, FRIEND).displayName("Alice").status(0)
                        .avatarUrl(AVATAR), "42\tAlice\t0\t" + AVATAR),
                arguments("id 0", Relationship.of(0, FRIEND), "0\t\t0\t"),
                arguments("the largest id", Relationship.of(-1L, FRIEND).displayName("Max"),
                        "18446744073709551615\tMax\t0\t"),
                arguments("an id with the top bit set", Relationship.of(Long.MIN_VALUE, FRIEND),
                        "9223372036854775808\t\t0\t"),
                arguments("an empty name", Relationship.of(7, FRIEND).status(3).avatarUrl(AVATAR),
                        "7\t\t3\t" + AVATAR),
                arguments("an empty URL", Relationship.of(7, FRIEND).displayName("Borin"), "7\tBorin\t0\t"),
                arguments("tab, line feed and carriage return in name and URL", Relationship.of(7, FRIEND)
                        .displayName("a\tb\nc\rd").avatarUrl("u\tv\nw\rx"), "7\ta b c d\t0\tu v w x"),
                arguments("vertical tab and form feed in name and URL", Relationship.of(7, FRIEND)
                        .displayName("a\u000Bb\fc").avatarUrl("u\u000Bv\fw"), "7\ta\u000Bb\fc\t0\tu\u000Bv\fw"),
                arguments("a character outside the BMP in the name", Relationship.of(7, FRIEND)
                        .displayName("Zoë \uD83D\uDC09"), "7\tZoë \uD83D\uDC09\t0\t"),
                arguments("a zero byte in the name", Relationship.of(7, FRIEND)
                        .displayName(Bytes.of(0x61, 0x00, 0x62)), "7\ta\u0000b\t0\t"),
                arguments("a negative status", Relationship.of(7, FRIEND).status(-1), "7\t\t-1\t"),
                arguments("tab, line feed and carriage return far into long fields", Relationship.of(7, FRIEND)
                        .displayName("Commander of\tthe\nOuter\rRing").avatarUrl("https://cdn.example/a\tb.png"),
                        "7\tCommander of the Outer Ring\t0\thttps://cdn.example/a b.png"),
                arguments("a character outside the BMP and a zero byte at the end of long fields",
                        Relationship.of(7, FRIEND).displayName("Pilot of the Outer Ring \uD83D\uDE80")
                                .avatarUrl(Bytes.concat(Bytes.utf8("https://cdn.example/a.png"), Bytes.of(0x00))),
                        "7\tPilot of the Outer Ring \uD83D\uDE80\t0\thttps://cdn.example/a.png\u0000"));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("records")
    void aFriendIsOneRecordOfFourFields(String name, Relationship friend, String expected) {
        SimulatedDiscord.setRelationships(friend);
        assertArrayEquals(new String[] {expected}, SocialSdkBackend.nativeGetFriends());
    }

    @ParameterizedTest
    @ValueSource(ints = {0, 1, 2, 3, 4, 5, 6, 7})
    void theStatusIsPassedThrough(int status) {
        SimulatedDiscord.setRelationships(Relationship.of(7, FRIEND).status(status));
        assertArrayEquals(new String[] {"7\t\t" + status + "\t"}, SocialSdkBackend.nativeGetFriends());
    }

    static Stream<Arguments> illFormedTexts() {
        return Stream.of(
                arguments("a byte that starts nothing", Bytes.of(0x6F, 0x6B, 0xFF, 0x6F, 0x6B)),
                arguments("a sequence cut off at the end", Bytes.of(0x6F, 0x6B, 0xE2, 0x82)),
                arguments("surrogate halves in three bytes each", Bytes.of(0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80)));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("illFormedTexts")
    void aRecordThatIsNotUtf8IsReplacedAndTheOthersStay(String name, byte[] illFormed) {
        SimulatedDiscord.setRelationships(
                Relationship.of(1, FRIEND).displayName("Ayla"),
                Relationship.of(2, FRIEND).displayName(illFormed),
                Relationship.of(3, FRIEND).avatarUrl(illFormed),
                Relationship.of(4, FRIEND).displayName("Borin"));
        assertArrayEquals(new String[] {"1\tAyla\t0\t", "[invalid Unicode]", "[invalid Unicode]", "4\tBorin\t0\t"},
                SocialSdkBackend.nativeGetFriends());
    }

    @Test
    void onlyDiscordFriendsWithAValidUserAreListed() {
        List<Relationship> relationships = new ArrayList<>();
        for (int type = 0; type <= 6; ++type) {
            relationships.add(Relationship.of(100 + type, type).displayName("Type " + type));
        }
        relationships.add(Relationship.of(200, FRIEND).displayName("No user").withoutUser());
        relationships.add(Relationship.of(201, FRIEND).displayName("Invalid user").invalidUser());
        SimulatedDiscord.setRelationships(relationships);
        assertArrayEquals(new String[] {"101\tType 1\t0\t"}, SocialSdkBackend.nativeGetFriends());
    }

    @Test
    void aUserListedTwiceGivesTwoRecords() {
        Relationship twice = Relationship.of(42, FRIEND).displayName("Alice").avatarUrl(AVATAR);
        SimulatedDiscord.setRelationships(twice, twice);
        String record = "42\tAlice\t0\t" + AVATAR;
        assertArrayEquals(new String[] {record, record}, SocialSdkBackend.nativeGetFriends());
    }

    @Test
    void withoutAClientTheListIsEmpty() {
        SocialSdkBackend.nativeShutdown();
        String[] friends = SocialSdkBackend.nativeGetFriends();
        assertNotNull(friends);
        assertEquals(0, friends.length);
    }

    @ParameterizedTest
    @ValueSource(ints = {0, 1, 2, 4, 5, 6})
    void aClientThatIsNotReadyListsNoneAndReadsNoRelationship(int clientStatus) {
        SimulatedDiscord.forceStatus(clientStatus);
        SimulatedDiscord.clearJournal();
        String[] friends = SocialSdkBackend.nativeGetFriends();
        assertNotNull(friends);
        assertEquals(0, friends.length);
        assertTrue(SimulatedDiscord.journal("GetRelationships").isEmpty());
    }

    @ParameterizedTest(name = "{0} friends, then {1} others: {2} records")
    @CsvSource({"1999, 0, 1999", "2000, 0, 2000", "2500, 0, 2000", "2000, 500, 2000"})
    void atMostTheFirst2000FriendsAreListed(int friends, int others, int listed) {
        List<Relationship> relationships = new ArrayList<>();
        String[] expected = new String[listed];
        for (int i = 0; i < friends; ++i) {
            relationships.add(Relationship.of(i + 1, FRIEND).displayName("Friend " + i));
            if (i < listed) {
                expected[i] = (i + 1) + "\tFriend " + i + "\t0\t";
            }
        }
        for (int i = 0; i < others; ++i) {
            relationships.add(Relationship.of(10_000 + i, BLOCKED).displayName("Other " + i));
        }
        SimulatedDiscord.setRelationships(relationships);
        assertArrayEquals(expected, SocialSdkBackend.nativeGetFriends());
    }
}
