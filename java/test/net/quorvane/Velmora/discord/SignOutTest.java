package net.quorvane.Velmora.discord;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.params.provider.Arguments.arguments;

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
 * The player signs out of Discord in the game (a settings button "Disconnect
 * Discord"): the sign-in is forgotten at once, and the grant revoked at
 * Discord from the pump, so that the token the game stored restores no
 * session again.
 */
class SignOutTest {
    /** More than the revocation's tries take, with their backoff. */
    private static final long REVOKED_WITHIN_MILLIS = 2 * 60_000;

    @AfterEach
    void leaveNoState() {
        Road.leaveNoState();
    }

    /** Frames of a second until Discord answered every revocation, or the time is up. */
    private static void framesUntilRevoked(int revocations) {
        Road.secondsUntil(
                () -> SimulatedDiscord.revokedGrants() >= revocations, (int) (REVOKED_WITHIN_MILLIS / 1_000));
        Road.pump();
    }

    private static void assertSignedOutAtOnce() {
        Road.assertStatus(Road.AUTHORIZATION_REQUIRED);
        assertNull(Road.shownDetails(), "the presence still shows at Discord");
    }

    /** The token a game stored no longer restores: Discord revoked the whole grant. */
    private static void assertTheStoredTokenNoLongerRestores(String stored) {
        assertTrue(SimulatedDiscord.tokenRevoked(stored), "the stored token's grant was not revoked");
        Road.init(stored);
        Road.pump(Road.RESTORE_PUMPS);
        Road.assertStatus(Road.SESSION_EXPIRED);
        Road.assertNoRefreshToken("a revoked grant handed out a refresh token");
    }

    @Test
    void aSignedInPlayerIsSignedOutAtOnceAndTheGrantRevokedFromThePump() {
        Road.signInInteractively();
        String stored = Road.takeRefreshToken();
        assertNotNull(stored);
        Road.showJoinableActivity();
        Road.nextPresenceSlot();
        assertNotNull(Road.shownDetails());

        assertTrue(SocialSdkBackend.nativeSignOut());
        assertSignedOutAtOnce();
        assertEquals(1, SimulatedDiscord.journal("Disconnect").size());
        assertEquals(0, SimulatedDiscord.journal("RevokeToken").size(), "the revocation did not wait for the pump");
        Road.assertNoRefreshToken("a refresh token came out of the sign-out");

        framesUntilRevoked(1);
        List<Map<String, String>> revocations = SimulatedDiscord.journal("RevokeToken");
        assertEquals(1, revocations.size(), "the grant was revoked more than once");
        assertTrue(stored.equals(revocations.get(0).get("token")), "the revocation sent another token");
        Road.assertStatus(Road.AUTHORIZATION_REQUIRED);
        assertFalse(SocialSdkBackend.nativeSignOut(), "signed out twice");

        // A new sign-in works, the next start's saved token does not.
        Road.authorizeAndConnect();
        assertNotNull(Road.takeRefreshToken());
        assertTheStoredTokenNoLongerRestores(stored);
    }

    static Stream<Arguments> signInsUnderWay() {
        return Stream.of(
                arguments("a saved session restoring", "RefreshToken"),
                arguments("the player's code being exchanged", "GetToken"));
    }

    /**
     * A sign-in still with Discord when the player signs out: its answer hands
     * the game no token, and the grant it brings is revoked too.
     */
    @ParameterizedTest(name = "{0}")
    @MethodSource("signInsUnderWay")
    void aSignInAnsweredAfterTheSignOutHandsNothingOverAndIsRevoked(String name, String held) {
        String saved = SimulatedDiscord.mintRefreshToken();
        SimulatedDiscord.holdCompletions(held);
        if (held.equals("RefreshToken")) {
            Road.init(saved);
        } else {
            Road.init();
            assertTrue(SocialSdkBackend.nativeAuthorize());
            Road.pump();  // the approval; the exchange is with Discord
        }
        assertTrue(SocialSdkBackend.nativeSignOut());
        assertSignedOutAtOnce();

        SimulatedDiscord.releaseHeld(held);
        framesUntilRevoked(1);
        Road.assertNoRefreshToken("a token issued after the sign-out reached the game");
        Road.assertStatus(Road.AUTHORIZATION_REQUIRED);
        assertTrue(SimulatedDiscord.journal("UpdateToken").isEmpty(), "a token issued after the sign-out was used");
        assertTrue(SimulatedDiscord.journal("Connect").isEmpty());
        assertEquals(1, SimulatedDiscord.revokedGrants());
        if (held.equals("RefreshToken")) {
            assertTheStoredTokenNoLongerRestores(saved);
        }
    }

    /** The player closed the browser, then signs out: the attempt is aborted, and nothing is revoked. */
    @Test
    void aSignInWaitingForThePlayerIsAborted() {
        SimulatedDiscord.scriptOutcome("Authorize", Outcome.unanswered());
        Road.init();
        assertTrue(SocialSdkBackend.nativeAuthorize());
        Road.pump(3);
        Road.assertStatus(Road.OPENING);

        assertTrue(SocialSdkBackend.nativeSignOut());
        assertSignedOutAtOnce();
        assertEquals(1, SimulatedDiscord.journal("AbortAuthorize").size());
        Road.advance(REVOKED_WITHIN_MILLIS);
        Road.pump(3);
        assertTrue(SimulatedDiscord.journal("RevokeToken").isEmpty());
        Road.authorizeAndConnect();
    }

    /**
     * Discord cannot be reached: the player is signed out at once all the
     * same, and the revocation goes again with the backoff until it gets
     * through, five tries at most.
     */
    @Test
    void anOfflineSignOutRevokesOnceDiscordIsReachableAgain() {
        Road.signInInteractively();
        String stored = Road.takeRefreshToken();
        SimulatedDiscord.setOffline(true);
        assertTrue(SocialSdkBackend.nativeSignOut());
        assertSignedOutAtOnce();
        for (int tries = 1; tries <= 3; ++tries) {
            Road.advance(30_000);
            Road.pump();
        }
        int triesOffline = SimulatedDiscord.journal("RevokeToken").size();
        assertTrue(triesOffline >= 2 && triesOffline < 5, triesOffline + " tries while offline");
        assertEquals(0, SimulatedDiscord.revokedGrants());

        SimulatedDiscord.setOffline(false);
        framesUntilRevoked(1);
        assertEquals(1, SimulatedDiscord.revokedGrants());
        assertTheStoredTokenNoLongerRestores(stored);
    }

    @Test
    void aRevocationDiscordRefusesForGoodEndsQuietly() {
        Road.signInInteractively();
        SimulatedDiscord.scriptOutcome("RevokeToken", Outcome.failure(Road.VALIDATION_ERROR));
        assertTrue(SocialSdkBackend.nativeSignOut());
        Road.advance(REVOKED_WITHIN_MILLIS);
        Road.pump(3);
        Road.advance(REVOKED_WITHIN_MILLIS);
        Road.pump(3);
        assertEquals(1, SimulatedDiscord.journal("RevokeToken").size(), "a final failure was tried again");
        Road.assertStatus(Road.AUTHORIZATION_REQUIRED);
        Road.authorizeAndConnect();
    }

    static Stream<Arguments> nothingToSignOut() {
        return Stream.of(
                arguments("before nativeInit", (Runnable) () -> {}),
                arguments("after nativeShutdown", (Runnable) () -> {
                    Road.signInInteractively();
                    SocialSdkBackend.nativeShutdown();
                }),
                arguments("a client with no sign-in begun", (Runnable) Road::init));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("nothingToSignOut")
    void withNothingToSignOutOfNothingChanges(String name, Runnable situation) {
        situation.run();
        String before = Road.status();
        SimulatedDiscord.clearJournal();
        assertFalse(SocialSdkBackend.nativeSignOut());
        Road.assertStatus(before);
        Road.advance(REVOKED_WITHIN_MILLIS);
        Road.pump(3);
        assertTrue(SimulatedDiscord.journal("RevokeToken").isEmpty());
        assertTrue(SimulatedDiscord.journal("Disconnect").isEmpty());
    }
}
