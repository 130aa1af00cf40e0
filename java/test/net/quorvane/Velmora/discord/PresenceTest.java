package net.quorvane.Velmora.discord;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.params.provider.Arguments.arguments;

import java.util.LinkedHashMap;
import java.util.List;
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
        String emoji = "\uD83D\uDC09";  // one character, two UTF-16 units
        String star = "\u661F";         // three bytes of UTF-8, one UTF-16 unit
        return Stream.of(
                arguments("every text empty, no start", none, activityWith()),
                arguments("every text null, no start", Presence.allNull(), activityWith()),
                arguments("details of one byte", none.details("a"), activityWith()),
                arguments("details of two bytes", none.details("ab"), activityWith("details", "ab")),
                arguments("details of one two-byte character", none.details("é"), activityWith()),
                arguments("details of two two-byte characters", none.details("éé"), activityWith("details", "éé")),
                arguments("details of 128 characters", none.details("x".repeat(128)),
                        activityWith("details", "x".repeat(128))),
                arguments("details of 5000 characters, cut", none.details("x".repeat(5000)),
                        activityWith("details", "x".repeat(128))),
                arguments("details with an emoji across the cut", none.details("x".repeat(127) + emoji),
                        activityWith("details", "x".repeat(127))),
                arguments("details with an emoji just before the cut", none.details("x".repeat(126) + emoji),
                        activityWith("details", "x".repeat(126) + emoji)),
                arguments("state of 200 three-byte characters, cut", none.state(star.repeat(200)),
                        activityWith("state", star.repeat(128))),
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
                arguments("image texts of 129 characters, cut", none.largeImage("map", "l".repeat(129))
                        .smallImage("class", "s".repeat(129)), activityWith("assets", "true", "largeImage", "map",
                        "largeText", "l".repeat(128), "smallImage", "class", "smallText", "s".repeat(128))),
                arguments("an image key of 300 characters", none.largeImage("k".repeat(300), "The map"),
                        activityWith("assets", "true", "largeImage", "k".repeat(300), "largeText", "The map")),
                arguments("an image key of 301 characters beside one that fits",
                        none.largeImage("k".repeat(301), "The map").smallImage("class", "Ranger"),
                        activityWith("assets", "true", "largeText", "The map", "smallImage", "class",
                        "smallText", "Ranger")),
                arguments("only an image key of 301 characters", none.largeImage("k".repeat(301), "The map"),
                        activityWith()),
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
                arguments("party with an id of one two-byte character", none.party("é", 1, 1, true), activityWith()),
                arguments("party of a two-character id with room to spare",
                        none.party("éé", 2, Integer.MAX_VALUE, false), activityWith("party", "true",
                        "partyId", "éé", "partySize", "2", "partyMax", "2147483647", "partyPrivacy", "0")),
                arguments("party with an id of 128 characters", none.party("p".repeat(128), 1, 2, true),
                        activityWith("party", "true", "partyId", "p".repeat(128), "partySize", "1", "partyMax", "2",
                        "partyPrivacy", "1")),
                arguments("party with an id of 129 characters", none.party("p".repeat(129), 1, 2, true)
                        .details("In a fleet"), activityWith("details", "In a fleet")),
                arguments("join secret of one byte", none.joinSecret("j"), activityWith()),
                arguments("join secret of two bytes", none.joinSecret("jj"),
                        activityWith("secrets", "true", "joinSecret", "jj")),
                arguments("join secret of 128 characters", none.joinSecret("j".repeat(128)),
                        activityWith("secrets", "true", "joinSecret", "j".repeat(128))),
                arguments("join secret of 127 characters and an emoji", none.joinSecret("j".repeat(127) + emoji)
                        .details("In a fleet"), activityWith("details", "In a fleet")));
    }

    /** What Discord accepted: the simulated Discord keeps no activity it refused. */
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
        Presence.allEmpty().details("Go \uD83D\uDE00").submit();
        // Not the JVM's modified UTF-8, which spells each surrogate half in three bytes.
        assertArrayEquals(Bytes.of('G', 'o', ' ', 0xF0, 0x9F, 0x98, 0x80), submittedBytes("details"));
    }

    // 129 characters each.
    private static final String TOO_LONG_PARTY_ID = "fleet-".repeat(21) + "end";
    private static final String TOO_LONG_JOIN_SECRET = "join-".repeat(25) + "last";

    /** Submits identifiers too long for Discord, in a JVM whose diagnostic stream a test reads. */
    static final class TooLongIdentifiers {
        public static void main(String[] args) {
            Road.init();
            Presence.allEmpty().details("In a fleet").party(TOO_LONG_PARTY_ID, 1, 4, true)
                    .joinSecret(TOO_LONG_JOIN_SECRET).submit();
            Road.pump();
            if (!Map.of("type", "0", "supportedPlatforms", "1", "details", "In a fleet")
                    .equals(SimulatedDiscord.lastActivity())) {
                System.exit(2);
            }
            Road.leaveNoState();
        }
    }

    @Test
    void aTooLongIdentifierIsOneDiagnosticLineWithoutItsContent() throws Exception {
        assertEquals("[DiscordSDK] nativeUpdatePresence: partyId longer than 128 characters; party left out\n"
                + "[DiscordSDK] nativeUpdatePresence: joinSecret longer than 128 characters; secrets left out\n",
                ChildJvm.diagnosticsOf(TooLongIdentifiers.class));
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
        Road.pump();  // the update answers
        SocialSdkBackend.nativeClearPresence();
        Road.nextPresenceSlot();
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
