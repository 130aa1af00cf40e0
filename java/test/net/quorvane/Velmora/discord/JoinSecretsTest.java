package net.quorvane.Velmora.discord;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.params.provider.Arguments.arguments;

import java.util.ArrayList;
import java.util.List;
import java.util.stream.Stream;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/** Join secrets Discord delivers, polled by the game oldest first. */
class JoinSecretsTest {
    private static final int MOST_POLLS = 10_000;

    @BeforeEach
    void startAClient() {
        Road.init();
    }

    @AfterEach
    void leaveNoState() {
        Road.leaveNoState();
    }

    static Stream<Arguments> deliveries() {
        return Stream.of(
                arguments("three in order", List.of("secret-A", "secret-B", "secret-C"),
                        List.of("secret-A", "secret-B", "secret-C")),
                arguments("the same one twice", List.of("secret-twice", "secret-twice"),
                        List.of("secret-twice", "secret-twice")),
                arguments("empty ones around a one-byte one", List.of("", "k", ""), List.of("k")));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("deliveries")
    void everyNonEmptySecretIsPolledOnceInOrder(String name, List<String> delivered, List<String> polled) {
        for (String secret : delivered) {
            SimulatedDiscord.queueJoinSecret(secret);
        }
        Road.pump();
        assertEquals(polled, pollAll());
    }

    @Test
    void aLongRunOfDeliveriesWithoutAPollIsKeptWhole() {
        List<String> delivered = new ArrayList<>();
        for (int i = 0; i < 1000; ++i) {
            delivered.add(String.format("secret-%04d", i));
            SimulatedDiscord.queueJoinSecret(delivered.get(i));
        }
        Road.pump();
        assertEquals(delivered, pollAll());
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("net.quorvane.Velmora.discord.Road#restarts")
    void secretsAreGoneAfter(String name, Runnable restart) {
        SimulatedDiscord.queueJoinSecret("secret-of-the-old-client");
        Road.pump();
        restart.run();
        assertNull(SocialSdkBackend.nativePollJoinSecret());
    }

    static Stream<Arguments> secretBytes() {
        return Stream.of(
                arguments("a two-byte character", Bytes.utf8("join-é"), "join-é"),
                arguments("a four-byte character", Bytes.of(0x6A, 0xF0, 0x9F, 0x98, 0x80), "j\uD83D\uDE00"),
                arguments("surrogate halves in three bytes each, as the JVM writes them",
                        Bytes.of(0x6A, 0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80), "j\uD83D\uDE00"),
                arguments("an ill-formed byte", Bytes.of(0x6F, 0x6B, 0xFF, 0x6F, 0x6B), "[invalid Unicode]"),
                arguments("a sequence cut off at the end", Bytes.of(0x6A, 0xE2, 0x82), "[invalid Unicode]"),
                arguments("bytes after a zero byte", Bytes.of(0x61, 0x62, 0x00, 0x63, 0x64), "ab"),
                arguments("ill-formed bytes after a zero byte", Bytes.of(0x61, 0x62, 0x00, 0xFF), "ab"));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("secretBytes")
    void aSecretArrivesAsTheCharactersItsBytesSpell(String name, byte[] delivered, String expected) {
        SimulatedDiscord.queueJoinSecret(delivered);
        Road.pump();
        String polled = SocialSdkBackend.nativePollJoinSecret();
        assertNotNull(polled);
        assertArrayEquals(expected.toCharArray(), polled.toCharArray());
        assertNull(SocialSdkBackend.nativePollJoinSecret());
    }

    /** Every secret waiting, oldest first, up to the first null; a queue that never empties stops the loop too. */
    private static List<String> pollAll() {
        List<String> polled = new ArrayList<>();
        for (String secret = SocialSdkBackend.nativePollJoinSecret(); secret != null && polled.size() < MOST_POLLS;
                secret = SocialSdkBackend.nativePollJoinSecret()) {
            polled.add(secret);
        }
        return polled;
    }
}
