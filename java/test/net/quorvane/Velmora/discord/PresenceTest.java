package net.quorvane.Velmora.discord;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.params.provider.Arguments.arguments;

import java.util.LinkedHashMap;
import java.util.Map;
import java.util.stream.Stream;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/** The rich presence built from the game's arguments, as the SDK receives it, and clearing it. */
class PresenceTest {
    @AfterEach
    void leaveNoState() {
        Road.leaveNoState();
    }

    /** The twelve arguments of nativeUpdatePresence. */
    record Presence(String details, String state, long start, String largeImage, String largeText,
            String smallImage, String smallText, String partyId, int partySize, int partyMax,
            boolean partyPublic, String joinSecret) {
        static Presence allEmpty() {
            return new Presence("", "", 0, "", "", "", "", "", 0, 0, false, "");
        }

        static Presence allNull() {
            return new Presence(null, null, 0, null, null, null, null, null, 0, 0, false, null);
        }

        Presence details(String text) {
            return new Presence(text, state, start, largeImage, largeText, smallImage, smallText, partyId,
                    partySize, partyMax, partyPublic, joinSecret);
        }

        Presence state(String text) {
            return new Presence(details, text, start, largeImage, largeText, smallImage, smallText, partyId,
                    partySize, partyMax, partyPublic, joinSecret);
        }

        Presence start(long timestamp) {
            return new Presence(details, state, timestamp, largeImage, largeText, smallImage, smallText, partyId,
                    partySize, partyMax, partyPublic, joinSecret);
        }

        Presence largeImage(String key, String text) {
            return new Presence(details, state, start, key, text, smallImage, smallText, partyId, partySize,
                    partyMax, partyPublic, joinSecret);
        }

        Presence smallImage(String key, String text) {
            return new Presence(details, state, start, largeImage, largeText, key, text, partyId, partySize,
                    partyMax, partyPublic, joinSecret);
        }

        Presence party(String id, int size, int max, boolean isPublic) {
            return new Presence(details, state, start, largeImage, largeText, smallImage, smallText, id, size,
                    max, isPublic, joinSecret);
        }

        Presence joinSecret(String secret) {
            return new Presence(details, state, start, largeImage, largeText, smallImage, smallText, partyId,
                    partySize, partyMax, partyPublic, secret);
        }

        void submit() {
            SocialSdkBackend.nativeUpdatePresence(details, state, start, largeImage, largeText, smallImage,
                    smallText, partyId, partySize, partyMax, partyPublic, joinSecret);
        }
    }

    /** An activity as the simulator shows it: type and platforms, which every update sets, and these fields. */
    private static Map<String, String> activityWith(String... namesAndValues) {
        Map<String, String> fields = new LinkedHashMap<>();
        fields.put("type", "0");
        fields.put("supportedPlatforms", "1");
        for (int i = 0; i + 1 < namesAndValues.length; i += 2) {
            fields.put(namesAndValues[i], namesAndValues[i + 1]);
        }
        return fields;
    }

    static Stream<Arguments> presences() {
        Presence none = Presence.allEmpty();
        String longText = "x".repeat(5000);
        return Stream.of(
                arguments("every text empty, no start", none, activityWith()),
                arguments("every text null, no start", Presence.allNull(), activityWith()),
                arguments("details of one byte", none.details("a"), activityWith()),
                arguments("details of two bytes", none.details("ab"), activityWith("details", "ab")),
                arguments("details of one two-byte character", none.details("é"), activityWith("details", "é")),
                arguments("details of 5000 bytes", none.details(longText), activityWith("details", longText)),
                arguments("state of one byte", none.state("s"), activityWith()),
                arguments("state of two bytes", none.state("on"), activityWith("state", "on")),
                arguments("a one-byte large image key with a one-byte text", none.largeImage("m", "t"),
                        activityWith("assets", "true", "largeImage", "m")),
                arguments("image texts without an image key", none.largeImage("", "The outer rim")
                        .smallImage(null, "Ranger"), activityWith()),
                arguments("a small image key alone, with both texts", none.largeImage(null, "LT")
                        .smallImage("ranger", "ST"), activityWith("assets", "true", "largeText", "LT",
                        "smallImage", "ranger", "smallText", "ST")),
                arguments("a small image key with a one-byte text", none.smallImage("s", "x"),
                        activityWith("assets", "true", "smallImage", "s")),
                arguments("both image keys with their texts", none.largeImage("map", "The map")
                        .smallImage("class", "Ranger"), activityWith("assets", "true", "largeImage", "map",
                        "largeText", "The map", "smallImage", "class", "smallText", "Ranger")),
                arguments("start -1", none.start(-1), activityWith()),
                arguments("start at the lowest long", none.start(Long.MIN_VALUE), activityWith()),
                arguments("start 1", none.start(1), activityWith("timestamps", "true", "start", "1")),
                arguments("start at the highest long", none.start(Long.MAX_VALUE),
                        activityWith("timestamps", "true", "start", "9223372036854775807")),
                arguments("party of size 0", none.party("p1", 0, 4, true), activityWith()),
                arguments("party of size -1", none.party("p1", -1, 4, true), activityWith()),
                arguments("party of 5 with room for 4", none.party("p1", 5, 4, true), activityWith()),
                arguments("party with a one-byte id", none.party("p", 1, 1, true), activityWith()),
                arguments("private party of 1 of 1", none.party("p1", 1, 1, false), activityWith("party", "true",
                        "partyId", "p1", "partySize", "1", "partyMax", "1", "partyPrivacy", "0")),
                arguments("public party of 1 of 1", none.party("p1", 1, 1, true), activityWith("party", "true",
                        "partyId", "p1", "partySize", "1", "partyMax", "1", "partyPrivacy", "1")),
                arguments("party of a two-byte character id with room to spare",
                        none.party("é", 2, Integer.MAX_VALUE, false), activityWith("party", "true",
                        "partyId", "é", "partySize", "2", "partyMax", "2147483647", "partyPrivacy", "0")),
                arguments("join secret of one byte", none.joinSecret("j"), activityWith()),
                arguments("join secret of two bytes", none.joinSecret("jj"),
                        activityWith("secrets", "true", "joinSecret", "jj")));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("presences")
    void theActivityCarriesExactlyTheUsableArguments(String name, Presence presence, Map<String, String> expected) {
        Road.init();
        presence.submit();
        assertEquals(expected, SimulatedDiscord.lastActivity());
    }

    @Test
    void aCharacterOutsideTheBmpReachesTheSdkAsItsFourByteUtf8() {
        Road.init();
        Presence.allEmpty().details("\uD83D\uDE00").submit();
        // Not the JVM's modified UTF-8, which spells each surrogate half in three bytes.
        assertArrayEquals(Bytes.of(0xF0, 0x9F, 0x98, 0x80), submittedBytes("details"));
    }

    static Stream<Arguments> clientStates() {
        return Stream.of(
                arguments("waiting for the player to authorize", (Runnable) Road::init),
                arguments("restoring a saved session", (Runnable) () -> Road.init(SimulatedDiscord.mintRefreshToken())),
                arguments("connected", (Runnable) Road::signInInteractively));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("clientStates")
    void anUpdateIsSubmittedWhateverTheClientIsDoing(String name, Runnable clientState) {
        clientState.run();
        Presence.allEmpty().details("Exploring").submit();
        assertEquals(activityWith("details", "Exploring"), SimulatedDiscord.lastActivity());
    }

    @Test
    void clearingRemovesThePresence() {
        Road.init();
        Presence.allEmpty().details("Exploring").submit();
        assertNotNull(SimulatedDiscord.lastActivity());
        SocialSdkBackend.nativeClearPresence();
        assertNull(SimulatedDiscord.lastActivity());
        assertEquals(1, SimulatedDiscord.journal("ClearRichPresence").size());
    }

    @Test
    void withoutAClientNothingReachesTheSdk() {
        Road.init();
        SocialSdkBackend.nativeShutdown();
        SimulatedDiscord.clearJournal();
        Presence.allEmpty().details("Exploring").submit();
        SocialSdkBackend.nativeClearPresence();
        assertNull(SimulatedDiscord.lastActivity());
        assertTrue(SimulatedDiscord.journal("UpdateRichPresence").isEmpty());
        assertTrue(SimulatedDiscord.journal("ClearRichPresence").isEmpty());
    }

    /** One field of the submitted activity as bytes, without decoding them. */
    private static byte[] submittedBytes(String field) {
        Map<String, byte[]> fields = SimulatedDiscord.lastActivityBytes();
        assertNotNull(fields, "no activity was submitted");
        return fields.get(field);
    }
}
