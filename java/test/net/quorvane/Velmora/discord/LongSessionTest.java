package net.quorvane.Velmora.discord;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.params.provider.Arguments.arguments;

import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.stream.Stream;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord.Outcome;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * A session as long as the game runs, as the game sees it frame by frame:
 * the network drops and comes back, Discord closes the session, the token
 * nears its expiry, the SDK's reconnect never ends. Time passes on the clock
 * the tests move, a second a frame.
 */
class LongSessionTest {
    private static final long FRAME_MILLIS = 1_000;
    /** More than any road here takes to settle: the network down for a minute, then the longest backoff. */
    private static final long SETTLES_WITHIN_MILLIS = 3 * 60_000;
    /** The SDK's reconnect the library lets run before it ends it. */
    private static final long LONGEST_RECONNECT_MILLIS = 30_000;

    @AfterEach
    void leaveNoState() {
        Road.leaveNoState();
    }

    /** A status line the game showed, and when, since the first frame. */
    private record Shown(long atMillis, String line) {}

    /**
     * The game's frames, a second each, until the status line reads last or
     * the time is up; each frame takes the refresh token as the game does.
     * Answers every change of the line, the last one included.
     */
    private static List<Shown> framesUntil(String last, List<String> refreshTokensTaken) {
        List<Shown> changes = new ArrayList<>();
        String previous = Road.status();
        for (long elapsed = 0; elapsed <= SETTLES_WITHIN_MILLIS; elapsed += FRAME_MILLIS) {
            Road.advance(FRAME_MILLIS);
            Road.pump();
            String token = Road.takeRefreshToken();
            if (token != null) {
                refreshTokensTaken.add(token);
            }
            String line = Road.status();
            if (!line.equals(previous)) {
                changes.add(new Shown(elapsed, line));
                previous = line;
            }
            if (line.equals(last)) {
                break;
            }
        }
        return changes;
    }

    private static List<String> lines(List<Shown> changes) {
        return changes.stream().map(Shown::line).toList();
    }

    private static int calls(String op) {
        return SimulatedDiscord.journal(op).size();
    }

    /** The player is signed in and Discord shows the game; the game took the refresh token, returned. */
    private static String playing() {
        Road.signInInteractively();
        String issued = Road.takeRefreshToken();
        assertNotNull(issued);
        Road.showDetails("Exploring");
        Road.pump();
        return issued;
    }

    /** A minute without a network: the SDK gives up after half of it, and the library connects again by itself. */
    @Test
    void aNetworkDropThatHealsConnectsAgainWithoutThePlayer() {
        playing();
        int updates = calls("UpdateRichPresence");
        SimulatedDiscord.networkDownFor(60_000);
        List<String> tokens = new ArrayList<>();
        List<Shown> shown = framesUntil(Road.CONNECTED_TEXT, tokens);

        assertEquals(List.of(Road.RECONNECTING_TEXT, Road.UNREACHABLE, Road.CONNECTED_TEXT), lines(shown));
        assertTrue(shown.get(2).atMillis() >= 60_000, "connected while the network was down");
        assertEquals(1, calls("Authorize"), "the player was sent to the browser");
        assertEquals(0, calls("RefreshToken"), "the session was refreshed for a dropped connection");
        assertTrue(tokens.isEmpty(), "a refresh token came from a dropped connection");
        // Discord shows the game again, at its pace.
        Road.nextPresenceSlot();
        assertEquals(updates + 1, calls("UpdateRichPresence"));
        assertEquals("Exploring", Road.shownDetails());
    }

    static Stream<Arguments> closedSessions() {
        return Stream.of(
                arguments("Discord refreshes it", null, 1,
                        List.of(Road.RESTORING, Road.CONNECTING, Road.CONNECTED_TEXT), Road.CONNECTED_TEXT),
                arguments("Discord's server fails once", Outcome.serverError(503), 2,
                        List.of(Road.RESTORING, Road.UNREACHABLE, Road.CONNECTING, Road.CONNECTED_TEXT),
                        Road.CONNECTED_TEXT),
                arguments("Discord refuses the refresh token", Outcome.invalidGrant(), 1,
                        List.of(Road.RESTORING, Road.SESSION_EXPIRED), Road.SESSION_EXPIRED));
    }

    /**
     * Discord closes the session: the library refreshes it with the newest
     * refresh token it was issued, and the player is asked only when Discord
     * refuses that token.
     */
    @ParameterizedTest(name = "{0}")
    @MethodSource("closedSessions")
    void aClosedSessionIsRestoredUnlessDiscordRefuses(String name, Outcome refresh, int refreshes,
            List<String> expected, String last) {
        String issued = playing();
        if (refresh != null) {
            SimulatedDiscord.scriptOutcome("RefreshToken", refresh);
        }
        SimulatedDiscord.revokeAccessTokens();
        List<String> tokens = new ArrayList<>();
        assertEquals(expected, lines(framesUntil(last, tokens)));

        List<Map<String, String>> sent = SimulatedDiscord.journal("RefreshToken");
        assertEquals(refreshes, sent.size());
        assertTrue(sent.stream().allMatch(each -> issued.equals(each.get("refreshToken"))),
                "the refresh did not send the newest token Discord issued");
        boolean restored = Road.CONNECTED_TEXT.equals(last);
        assertEquals(restored ? 1 : 0, tokens.size(), "not each new refresh token reached the game once");
        assertFalse(tokens.contains(issued), "the spent token came back");
        assertEquals(1, calls("Authorize"));
        if (!restored) {
            int connects = calls("Connect");
            Road.advance(SETTLES_WITHIN_MILLIS);
            Road.pump(Road.CONNECT_WALK);
            Road.assertStatus(Road.SESSION_EXPIRED);
            assertEquals(connects, calls("Connect"), "the refused session connected");
            Road.authorizeAndConnect();
        }
    }

    static Stream<Arguments> renewals() {
        return Stream.concat(Stream.of(arguments("Discord renews it", Outcome.healthy())),
                Road.transientFailures());
    }

    /** The token nears its expiry: it is renewed while the game reads Connected at every frame. */
    @ParameterizedTest(name = "{0}")
    @MethodSource("renewals")
    void aTokenIsRenewedWhileTheStatusReadsConnectedAtEveryFrame(String name, Outcome firstRefresh) {
        String issued = playing();
        int connects = calls("Connect");
        SimulatedDiscord.scriptOutcome("RefreshToken", firstRefresh);
        SimulatedDiscord.signalTokenExpiring();
        List<String> tokens = new ArrayList<>();
        for (int frame = 0; frame < 10; ++frame) {
            Road.advance(FRAME_MILLIS);
            Road.pump();
            Road.assertStatus(Road.CONNECTED_TEXT);
            String token = Road.takeRefreshToken();
            if (token != null) {
                tokens.add(token);
            }
        }
        assertEquals(1, SimulatedDiscord.tokenExpirationCallbacks());
        assertEquals(1, tokens.size(), "not one new refresh token reached the game");
        assertFalse(tokens.get(0).equals(issued), "the spent token came back");
        assertTrue(issued.equals(SimulatedDiscord.journal("RefreshToken").get(0).get("refreshToken")),
                "the renewal did not send the newest token Discord issued");
        assertEquals(2, calls("UpdateToken"));
        assertEquals(connects, calls("Connect"), "the renewal connected the client again");
        assertEquals(Road.CLIENT_READY, SimulatedDiscord.status());
    }

    /**
     * An SDK that reconnects for good (SDKs before 1.10, after a terminal
     * close code): the library ends it after 30 s and refreshes its token
     * before it connects again.
     */
    @Test
    void aReconnectThatNeverEndsIsEndedAndRestoredWithAFreshToken() {
        String issued = playing();
        SimulatedDiscord.stickInReconnecting();
        List<String> tokens = new ArrayList<>();
        List<Shown> shown = framesUntil(Road.CONNECTED_TEXT, tokens);

        assertEquals(List.of(Road.RECONNECTING_TEXT, Road.RESTORING, Road.CONNECTING, Road.CONNECTED_TEXT),
                lines(shown));
        long ended = shown.get(1).atMillis();
        assertTrue(ended >= LONGEST_RECONNECT_MILLIS && ended <= LONGEST_RECONNECT_MILLIS + 2 * FRAME_MILLIS,
                "the reconnect was ended after " + ended + " ms");
        assertTrue(shown.get(3).atMillis() - ended <= 6 * FRAME_MILLIS, "it took long to connect afresh");
        assertEquals(1, calls("Disconnect"));
        assertEquals(1, calls("RefreshToken"));
        assertTrue(issued.equals(SimulatedDiscord.journal("RefreshToken").get(0).get("refreshToken")));
        assertEquals(1, tokens.size(), "the fresh refresh token did not reach the game once");
        assertEquals(1, calls("Authorize"));
    }
}
