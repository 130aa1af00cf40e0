package net.quorvane.Velmora.discord;

import static net.quorvane.Velmora.discord.Road.APP_ID;
import static net.quorvane.Velmora.discord.Road.LAUNCH_COMMAND;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.params.provider.Arguments.arguments;

import java.util.Arrays;
import java.util.List;
import java.util.Map;
import java.util.stream.Stream;
import net.quorvane.Velmora.discord.PresenceTest.Presence;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord.Outcome;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/** Texts reach Discord as well-formed UTF-8, whatever UTF-16 the game's strings hold. */
class Utf8TextsTest {
    private static final String GRINNING_FACE = "\uD83D\uDE00";  // U+1F600: F0 9F 98 80
    private static final String ROCKET = "\uD83D\uDE80";         // U+1F680: F0 9F 9A 80

    @AfterEach
    void leaveNoState() {
        Road.leaveNoState();
    }

    static Stream<Arguments> detailsTexts() {
        return Stream.of(
                arguments("an emoji", "GG " + GRINNING_FACE, Bytes.of(0x47, 0x47, 0x20, 0xF0, 0x9F, 0x98, 0x80)),
                arguments("two emoji side by side", GRINNING_FACE + ROCKET,
                        Bytes.of(0xF0, 0x9F, 0x98, 0x80, 0xF0, 0x9F, 0x9A, 0x80)),
                arguments("Latin, CJK and Hangul, as they are", "Zoë 第7艦隊 한국", Bytes.utf8("Zoë 第7艦隊 한국")),
                arguments("a lone high surrogate", "ab\uD83D", Bytes.of(0x61, 0x62, 0xEF, 0xBF, 0xBD)),
                arguments("a lone low surrogate", "\uDE00ab", Bytes.of(0xEF, 0xBF, 0xBD, 0x61, 0x62)),
                arguments("U+0000", "a\u0000b", Bytes.of(0x61, 0x00, 0x62)));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("detailsTexts")
    void aPresenceTextReachesDiscordAsUtf8(String name, String details, byte[] expected) {
        Road.init();
        Presence.allEmpty().details(details).submit();
        assertArrayEquals(expected, submittedBytes("details"));
    }

    @Test
    void everyTextOfThePresenceReachesDiscordAsUtf8() {
        Map<String, String> texts = Map.of("details", "details " + GRINNING_FACE, "state", "state " + ROCKET,
                "largeImage", "map" + GRINNING_FACE, "largeText", "map text " + ROCKET,
                "smallImage", "class" + ROCKET, "smallText", "class text " + GRINNING_FACE,
                "partyId", "party-" + ROCKET, "joinSecret", "join-" + GRINNING_FACE);
        Road.init();
        new Presence(texts.get("details"), texts.get("state"), 0, texts.get("largeImage"), texts.get("largeText"),
                texts.get("smallImage"), texts.get("smallText"), texts.get("partyId"), 1, 2, false,
                texts.get("joinSecret")).submit();
        texts.forEach((field, text) -> assertArrayEquals(Bytes.utf8(text), submittedBytes(field), field));
    }

    @Test
    void aJoinSecretSetWithAnEmojiComesBackAsTheSameString() {
        String secret = "fleet-" + ROCKET + "-7310";
        Road.init();
        Presence.allEmpty().joinSecret(secret).submit();
        SimulatedDiscord.queueJoinSecret(submittedBytes("joinSecret"));
        Road.pump();
        assertEquals(secret, SocialSdkBackend.nativePollJoinSecret());
    }

    // Lengths the JVM's modified UTF-8 would put on the other side of a bound: six bytes a pair there.
    static Stream<Arguments> savedTokens() {
        return Stream.of(
                arguments("4 four-byte characters: 16 bytes", GRINNING_FACE.repeat(4), true),
                arguments("3 four-byte characters and 3 bytes: 15 bytes", GRINNING_FACE.repeat(3) + "ttt", false),
                arguments("1024 four-byte characters: 4096 bytes", GRINNING_FACE.repeat(1024), true),
                arguments("1024 four-byte characters and 1 byte: 4097 bytes", GRINNING_FACE.repeat(1024) + "t",
                        false));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("savedTokens")
    void aSavedTokenIsMeasuredInItsUtf8(String name, String saved, boolean usable) {
        assertTrue(SocialSdkBackend.nativeInit(APP_ID, LAUNCH_COMMAND, saved));
        List<Map<String, byte[]>> refreshes = SimulatedDiscord.journalBytes("RefreshToken");
        if (usable) {
            Road.assertStatus(Road.RESTORING);
            assertEquals(1, refreshes.size());
            assertTrue(Arrays.equals(Bytes.utf8(saved), refreshes.get(0).get("refreshToken")),
                    "the saved token did not reach Discord as its UTF-8");
        } else {
            Road.assertStatus(Road.AUTHORIZATION_REQUIRED);
            assertTrue(refreshes.isEmpty());
        }
    }

    @Test
    void aRefreshTokenWithFourByteCharactersRestoresTheNextStart() {
        byte[] issued = Bytes.utf8("refresh-\uD83D\uDD11-token-\uD83D\uDC09-of-the-sign-in");
        SimulatedDiscord.scriptOutcome("GetToken", Outcome.healthy().overrideText(issued));
        Road.signInInteractively();
        String taken = SocialSdkBackend.nativeTakeRefreshToken();
        assertNotNull(taken);
        assertTrue(Arrays.equals(issued, Bytes.utf8(taken)), "the token handed out is not the characters issued");

        SimulatedDiscord.clearJournal();
        Road.init(taken);
        List<Map<String, byte[]>> refreshes = SimulatedDiscord.journalBytes("RefreshToken");
        assertEquals(1, refreshes.size());
        assertTrue(Arrays.equals(issued, refreshes.get(0).get("refreshToken")),
                "the token handed back did not reach Discord as the bytes it issued");
        Road.pump(Road.RESTORE_PUMPS);
        Road.assertStatus(Road.CONNECTED_TEXT);
    }

    /** One field of the submitted activity as bytes, without decoding them. */
    private static byte[] submittedBytes(String field) {
        Map<String, byte[]> fields = SimulatedDiscord.lastActivityBytes();
        assertNotNull(fields, "no activity was submitted");
        return fields.get(field);
    }
}
