package net.quorvane.Velmora.discord;

import static net.quorvane.Velmora.discord.Road.APP_ID;
import static net.quorvane.Velmora.discord.Road.LAUNCH_COMMAND;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.params.provider.Arguments.arguments;

import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.CompletableFuture;
import java.util.stream.Stream;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord.Outcome;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;
import org.junit.jupiter.params.provider.NullAndEmptySource;
import org.junit.jupiter.params.provider.ValueSource;

/** Starting the client: restoring a saved sign-in, its token outcomes, and what a start replaces. */
class StartupRoadTest {
    private static final String FRIEND_ID = "310000000000000001";  // a friend in the simulator's default list
    private static final String RESTORED_TOKEN = "refresh-token-of-the-restored-session";
    private static final String SECOND_TOKEN = "refresh-token-of-the-second-sign-in";

    @AfterEach
    void leaveNoState() {
        Road.leaveNoState();
    }

    @Test
    void aSavedSessionIsRestoredStepByStep() {
        String saved = SimulatedDiscord.mintRefreshToken();
        assertTrue(SocialSdkBackend.nativeInit(APP_ID, LAUNCH_COMMAND, saved));
        Road.assertStatus(Road.RESTORING);
        List<Map<String, String>> refreshes = SimulatedDiscord.journal("RefreshToken");
        assertEquals(1, refreshes.size());
        assertEquals(String.valueOf(APP_ID), refreshes.get(0).get("applicationId"));
        assertTrue(saved.equals(refreshes.get(0).get("refreshToken")), "the saved token reached Discord changed");
        assertFalse(SocialSdkBackend.nativeAuthorize());
        assertTrue(SimulatedDiscord.journal("Authorize").isEmpty());

        Road.pump();  // the refresh answers; the new access token goes to the client, the refresh token to the game
        assertEquals(1, SimulatedDiscord.journal("UpdateToken").size());
        Road.assertStatus(Road.RESTORING);
        String renewed = Road.takeRefreshToken();
        assertNotNull(renewed);
        assertFalse(renewed.equals(saved), "the saved token came back instead of a new one");
        assertFalse(SocialSdkBackend.nativeAuthorize());
        assertEquals(List.of(true), SimulatedDiscord.refreshTextsWiped());

        Road.pump();  // the update answers
        Road.assertStatus(Road.CONNECTING);
        assertEquals(1, SimulatedDiscord.journal("Connect").size());

        Road.pump(Road.CONNECT_WALK - 1);
        Road.assertStatus(Road.CONNECTING);
        assertEquals(Road.CLIENT_CONNECTED, SimulatedDiscord.status());
        Road.pump();
        Road.assertStatus(Road.CONNECTED_TEXT);
        Road.assertNoRefreshToken("a refresh token was handed out twice");
    }

    @Test
    void theHandedOutTokenRestoresTheNextStartAndTheSavedOneIsSpent() {
        String saved = SimulatedDiscord.mintRefreshToken();
        Road.init(saved);
        Road.pump(Road.RESTORE_PUMPS);
        String renewed = SocialSdkBackend.nativeTakeRefreshToken();
        assertNotNull(renewed);

        Road.init(renewed);
        Road.pump(Road.RESTORE_PUMPS);
        Road.assertStatus(Road.CONNECTED_TEXT);

        Road.init(saved);
        Road.pump();
        Road.assertStatus(Road.SESSION_EXPIRED);
    }

    static Stream<Arguments> failedRestores() {
        return Stream.of(
                arguments("refresh of a spent token", "RefreshToken", Outcome.invalidGrant(), 1,
                        Road.SESSION_EXPIRED, 0, false),
                arguments("refresh with its token refused", "RefreshToken", Outcome.httpError(401, false, 0, ""), 1,
                        Road.SESSION_EXPIRED, 0, false),
                arguments("refresh with its authorization failing", "RefreshToken",
                        Outcome.failure(Road.AUTHORIZATION_FAILED), 1, Road.DISCONNECTED_TEXT, 0, false),
                arguments("refresh failing validation", "RefreshToken", Outcome.failure(Road.VALIDATION_ERROR), 1,
                        Road.DISCONNECTED_TEXT, 0, false),
                arguments("refresh without an access token", "RefreshToken", Outcome.healthy().emptyAccessToken(),
                        1, Road.DISCONNECTED_TEXT, 0, true),
                arguments("token update refused", "UpdateToken", Outcome.failure(Road.AUTHORIZATION_FAILED), 2,
                        Road.UPDATE_FAILED, 1, true));
    }

    /**
     * Only Discord's refusal of the token itself expires the session; any
     * other end asks the player to click Connect, and the game keeps its
     * token. The refresh token Discord issued on the way reaches the game
     * whatever follows: it spent the saved one.
     */
    @ParameterizedTest(name = "{0}")
    @MethodSource("failedRestores")
    void aFailedRestoreEndsTheSignInWithoutConnecting(String name, String op, Outcome outcome, int pumpsToFail,
            String failureText, int tokenUpdates, boolean refreshTokenIssued) {
        SimulatedDiscord.scriptOutcome(op, outcome);
        Road.init(SimulatedDiscord.mintRefreshToken());
        Road.pump(pumpsToFail);
        Road.assertStatus(failureText);
        assertEquals(tokenUpdates, SimulatedDiscord.journal("UpdateToken").size());
        assertEquals(List.of(true), SimulatedDiscord.refreshTextsWiped());

        Road.pump(Road.CONNECT_WALK);
        Road.assertStatus(failureText);
        assertTrue(SimulatedDiscord.journal("Connect").isEmpty());
        assertEquals(1, SimulatedDiscord.journal("RefreshToken").size(), "a refused refresh was tried again");
        assertEquals(refreshTokenIssued, Road.takeRefreshToken() != null, "the issued refresh token reached the game");

        assertTrue(SocialSdkBackend.nativeAuthorize(), "the failed sign-in still counts as in flight");
        Road.assertStatus(Road.OPENING);
    }

    /** Discord never saw the token: the session is kept and the refresh goes again from the pump. */
    @ParameterizedTest(name = "{0}")
    @MethodSource("net.quorvane.Velmora.discord.Road#transientFailures")
    void aTransientRefreshFailureKeepsTheSessionAndTriesAgain(String name, Outcome failure) {
        SimulatedDiscord.scriptOutcome("RefreshToken", failure);
        String saved = SimulatedDiscord.mintRefreshToken();
        Road.init(saved);
        Road.pump();
        Road.assertStatus(Road.UNREACHABLE);
        assertFalse(SocialSdkBackend.nativeAuthorize(), "a sign-in started while the restore is retried");
        Road.assertNoRefreshToken("a refresh token came from a failed refresh");

        Road.secondsUntilStatus(Road.CONNECTED_TEXT, 5);
        List<Map<String, String>> refreshes = SimulatedDiscord.journal("RefreshToken");
        assertEquals(2, refreshes.size());
        assertTrue(saved.equals(refreshes.get(1).get("refreshToken")), "the retry sent another token");
        assertEquals(List.of(false, true), SimulatedDiscord.refreshTextsWiped(),
                "the saved token was wiped before Discord answered for good, or not after");
        assertNotNull(Road.takeRefreshToken());
    }

    /**
     * An HTTP 408 that Discord does not call retryable is tried a few times:
     * the saved token is good, so the game keeps it while the library sends
     * it again, and the session is restored.
     */
    @Test
    void aTimedOutRefreshKeepsTheSavedTokenAndRestoresTheSession() {
        SimulatedDiscord.scriptOutcome("RefreshToken", Outcome.httpError(408, false, 0, ""));
        String saved = SimulatedDiscord.mintRefreshToken();
        Road.init(saved);
        Road.pump();
        Road.assertStatus(Road.UNREACHABLE);
        Road.assertNoRefreshToken("a refresh token came from a timed-out refresh");

        Road.advance(Road.FIRST_RETRY_MILLIS);
        Road.pump(Road.RESTORE_PUMPS);
        Road.assertStatus(Road.CONNECTED_TEXT);
        List<Map<String, String>> refreshes = SimulatedDiscord.journal("RefreshToken");
        assertEquals(2, refreshes.size());
        assertTrue(saved.equals(refreshes.get(1).get("refreshToken")), "the retry sent another token");
        assertNotNull(Road.takeRefreshToken());
    }

    /** A game started without a network reconnects once it is back, without a new start and never "expired". */
    @Test
    void anOfflineStartConnectsOnceTheNetworkIsBack() {
        SimulatedDiscord.setOffline(true);
        Road.init(SimulatedDiscord.mintRefreshToken());
        List<String> linesSeen = new ArrayList<>();
        Road.secondsUntil(() -> {
            linesSeen.add(Road.status());
            return SimulatedDiscord.journal("RefreshToken").size() >= 3;
        }, 11);
        Road.assertStatus(Road.UNREACHABLE);

        SimulatedDiscord.setOffline(false);
        Road.secondsUntil(() -> {
            linesSeen.add(Road.status());
            return Road.CONNECTED_TEXT.equals(linesSeen.get(linesSeen.size() - 1));
        }, 14);
        Road.assertStatus(Road.CONNECTED_TEXT);
        assertFalse(linesSeen.contains(Road.SESSION_EXPIRED), "the session read as expired on the way");
        assertNotNull(Road.takeRefreshToken());
    }

    static Stream<Arguments> secondSignIns() {
        return Stream.of(
                arguments("a newer token replaces the one not taken", "GetToken",
                        Outcome.healthy().overrideText(Bytes.utf8(SECOND_TOKEN)), Road.CONNECTED_TEXT, SECOND_TOKEN),
                arguments("an update without a refresh token keeps the one not taken", "GetToken",
                        Outcome.healthy().emptyRefreshToken(), Road.CONNECTED_TEXT, RESTORED_TOKEN),
                arguments("a refused update still hands over the newer token", "UpdateToken",
                        Outcome.failure(Road.AUTHORIZATION_FAILED), Road.UPDATE_FAILED, null));
    }

    /**
     * The game has not taken the restored session's token when the player
     * signs in again; a null expected token is a newer one Discord issued.
     */
    @ParameterizedTest(name = "{0}")
    @MethodSource("secondSignIns")
    void thePendingTokenSlotHoldsTheNewestIssuedToken(String name, String op, Outcome secondSignIn,
            String finalStatus, String expectedToken) {
        SimulatedDiscord.scriptOutcome("RefreshToken", Outcome.healthy().overrideText(Bytes.utf8(RESTORED_TOKEN)));
        Road.init(SimulatedDiscord.mintRefreshToken());
        Road.pump(Road.RESTORE_PUMPS);
        SimulatedDiscord.queueStatus(Road.CLIENT_RECONNECTING);
        Road.pump();
        Road.assertStatus(Road.RECONNECTING_TEXT);

        SimulatedDiscord.scriptOutcome(op, secondSignIn);
        assertTrue(SocialSdkBackend.nativeAuthorize());
        Road.pump(Road.AUTHORIZE_PUMPS);
        Road.assertStatus(finalStatus);
        String pending = Road.takeRefreshToken();
        assertTrue(expectedToken == null ? pending != null && !pending.equals(RESTORED_TOKEN)
                        : expectedToken.equals(pending),
                "the pending refresh token is not the expected one");
        Road.assertNoRefreshToken("a refresh token was handed out twice");
    }

    static Stream<Arguments> lateAnswers() {
        Runnable shutdown = SocialSdkBackend::nativeShutdown;
        Runnable newStart = Road::init;
        Outcome answered = Outcome.healthy().deliverAfterDrop();
        Outcome ended = Outcome.healthy();
        return Stream.of(
                arguments("the refresh answers after a shutdown", "RefreshToken", answered, 0, shutdown,
                        Road.NOT_SIGNED_IN, true),
                arguments("the refresh answers after a new start", "RefreshToken", answered, 0, newStart,
                        Road.AUTHORIZATION_REQUIRED, true),
                arguments("the refresh is ended by a shutdown", "RefreshToken", ended, 0, shutdown,
                        Road.NOT_SIGNED_IN, false),
                arguments("the refresh is ended by a new start", "RefreshToken", ended, 0, newStart,
                        Road.AUTHORIZATION_REQUIRED, false),
                arguments("the token update answers after a shutdown", "UpdateToken", answered, 1, shutdown,
                        Road.NOT_SIGNED_IN, true),
                arguments("the token update answers after a new start", "UpdateToken", answered, 1, newStart,
                        Road.AUTHORIZATION_REQUIRED, true),
                arguments("the token update is ended by a shutdown", "UpdateToken", ended, 1, shutdown,
                        Road.NOT_SIGNED_IN, true),
                arguments("the token update is ended by a new start", "UpdateToken", ended, 1, newStart,
                        Road.AUTHORIZATION_REQUIRED, true));
    }

    /**
     * An answer for a client that is gone connects nothing, but a refresh token Discord issued is
     * still handed over: the token it replaces is spent. Discord ends such requests as failed
     * unless it had answered already.
     */
    @ParameterizedTest(name = "{0}")
    @MethodSource("lateAnswers")
    void anAnswerForAClientThatIsGoneConnectsNothing(String name, String heldOp, Outcome heldOutcome, int pumpsFirst,
            Runnable clientGoes, String finalStatus, boolean tokenHandedOver) {
        SimulatedDiscord.scriptOutcome(heldOp, heldOutcome);
        SimulatedDiscord.holdCompletions(heldOp);
        Road.init(SimulatedDiscord.mintRefreshToken());
        Road.pump(pumpsFirst);
        clientGoes.run();
        int tokenUpdates = SimulatedDiscord.journal("UpdateToken").size();
        SimulatedDiscord.releaseHeld(heldOp);
        Road.pump(Road.RESTORE_PUMPS);

        Road.assertStatus(finalStatus);
        assertEquals(tokenUpdates, SimulatedDiscord.journal("UpdateToken").size());
        assertTrue(SimulatedDiscord.journal("Connect").isEmpty());
        assertEquals(List.of(true), SimulatedDiscord.refreshTextsWiped());
        String token = SocialSdkBackend.nativeTakeRefreshToken();
        assertEquals(tokenHandedOver, token != null);
        if (tokenHandedOver) {
            assertTrue(SimulatedDiscord.issuedSecrets().contains(token), "the token handed out was not issued");
        }
    }

    static Stream<Arguments> refreshTokenBytes() {
        return Stream.of(
                arguments("a four-byte character", Bytes.concat(Bytes.utf8("refresh-token-"),
                        Bytes.of(0xF0, 0x9F, 0x98, 0x80)), "refresh-token-\uD83D\uDE00"),
                arguments("surrogate halves in three bytes each", Bytes.concat(Bytes.utf8("refresh-token-"),
                        Bytes.of(0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80)), "refresh-token-\uD83D\uDE00"),
                arguments("an ill-formed byte", Bytes.concat(Bytes.utf8("refresh-token-"), Bytes.of(0xFF)),
                        "[invalid Unicode]"),
                arguments("bytes after a zero byte", Bytes.concat(Bytes.utf8("refresh-token"), Bytes.of(0x00),
                        Bytes.utf8("-tail")), "refresh-token"));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("refreshTokenBytes")
    void aRefreshTokenIsHandedOverAsTheCharactersItsBytesSpell(String name, byte[] issued, String expected) {
        SimulatedDiscord.scriptOutcome("RefreshToken", Outcome.healthy().overrideText(issued));
        Road.init(SimulatedDiscord.mintRefreshToken());
        Road.pump(2);
        assertTrue(expected.equals(SocialSdkBackend.nativeTakeRefreshToken()),
                "the refresh token handed out is not the characters Discord's bytes spell");
    }

    /** The saved token that refresh replaced is spent, so the waiting one is the game's only session. */
    @Test
    void aNewStartKeepsATokenLeftPendingAtShutdown() {
        Road.init(SimulatedDiscord.mintRefreshToken());
        Road.pump(2);  // the token update is through; its refresh token waits
        SocialSdkBackend.nativeShutdown();
        Road.init();
        String token = SocialSdkBackend.nativeTakeRefreshToken();
        assertNotNull(token);
        Road.init(token);
        Road.pump(Road.RESTORE_PUMPS);
        Road.assertStatus(Road.CONNECTED_TEXT);
    }

    static Stream<Arguments> savedTokens() {
        return Stream.of(
                arguments("15 bytes", "t".repeat(15), false),
                arguments("16 bytes", "t".repeat(16), true),
                arguments("4096 bytes", "t".repeat(4096), true),
                arguments("4097 bytes", "t".repeat(4097), false),
                arguments("8 two-byte characters: 16 bytes", "é".repeat(8), true),
                arguments("2049 characters: 4097 bytes", "é".repeat(2048) + "t", false),
                arguments("empty", "", false),
                arguments("null", null, false));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("savedTokens")
    void aSavedTokenIsRefreshedOnlyWhenItsLengthIsUsable(String name, String saved, boolean usable) {
        assertTrue(SocialSdkBackend.nativeInit(APP_ID, LAUNCH_COMMAND, saved));
        List<Map<String, String>> refreshes = SimulatedDiscord.journal("RefreshToken");
        if (usable) {
            Road.assertStatus(Road.RESTORING);
            assertEquals(1, refreshes.size());
            assertTrue(saved.equals(refreshes.get(0).get("refreshToken")), "the saved token reached Discord changed");
            assertFalse(SocialSdkBackend.nativeAuthorize());
        } else {
            Road.assertStatus(Road.AUTHORIZATION_REQUIRED);
            assertTrue(refreshes.isEmpty());
            assertTrue(SocialSdkBackend.nativeAuthorize());
        }
    }

    @ParameterizedTest
    @ValueSource(longs = {0, -1, Long.MIN_VALUE})
    void aStartWithAnUnusableApplicationIdChangesNothing(long applicationId) {
        Road.init();
        SimulatedDiscord.queueStatus(Road.CLIENT_RECONNECTING);
        SimulatedDiscord.queueJoinSecret("join-secret-of-the-running-client");
        Road.pump();
        SimulatedDiscord.clearJournal();

        assertFalse(SocialSdkBackend.nativeInit(applicationId, LAUNCH_COMMAND, SimulatedDiscord.mintRefreshToken()));
        Road.assertStatus(Road.RECONNECTING_TEXT);
        assertEquals(1, SimulatedDiscord.liveClients());
        for (String op : List.of("ClientCreate", "ClearRichPresence", "RefreshToken", "SetApplicationId")) {
            assertTrue(SimulatedDiscord.journal(op).isEmpty(), op);
        }
        assertEquals("join-secret-of-the-running-client", SocialSdkBackend.nativePollJoinSecret());

        // The running client still authorizes for the application id it was started with.
        assertTrue(SocialSdkBackend.nativeAuthorize());
        assertEquals(String.valueOf(APP_ID), SimulatedDiscord.journal("Authorize").get(0).get("clientId"));
    }

    @ParameterizedTest
    @NullAndEmptySource
    void withoutALaunchCommandNothingIsRegistered(String launchCommand) {
        assertTrue(SocialSdkBackend.nativeInit(APP_ID, launchCommand, null));
        assertTrue(SimulatedDiscord.journal("RegisterLaunchCommand").isEmpty());
        assertNull(SimulatedDiscord.registeredLaunchCommand());
        assertEquals(APP_ID, SimulatedDiscord.applicationId());
    }

    static Stream<Arguments> launchCommands() {
        return Stream.of(
                arguments("ASCII", "velmora://launch --galaxy 7", Bytes.utf8("velmora://launch --galaxy 7")),
                arguments("a two-byte character", "/opt/Velmora/spiel-é", Bytes.utf8("/opt/Velmora/spiel-é")),
                // Not the JVM's modified UTF-8, which spells each surrogate half in three bytes and U+0000 in two.
                arguments("a character outside the BMP", "velmora-\uD83D\uDE00",
                        Bytes.concat(Bytes.utf8("velmora-"), Bytes.of(0xF0, 0x9F, 0x98, 0x80))),
                arguments("U+0000", "a\u0000b", Bytes.of(0x61, 0x00, 0x62)));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("launchCommands")
    void aLaunchCommandIsRegisteredAsItsUtf8(String name, String launchCommand, byte[] expected) {
        assertTrue(SocialSdkBackend.nativeInit(APP_ID, launchCommand, null));
        List<Map<String, byte[]>> registered = SimulatedDiscord.journalBytes("RegisterLaunchCommand");
        assertEquals(1, registered.size());
        assertArrayEquals(expected, registered.get(0).get("command"));
        assertArrayEquals(Bytes.utf8(String.valueOf(APP_ID)), registered.get(0).get("applicationId"));
    }

    @Test
    void theLaunchCommandIsRegisteredBeforeTheApplicationIdIsSet() throws Exception {
        String launchCommand = "velmora://launch --from-discord";
        SimulatedDiscord.blockNextCall("SetApplicationId");
        CompletableFuture<Boolean> start =
                Road.onAnotherThread(() -> SocialSdkBackend.nativeInit(APP_ID, launchCommand, null));
        try {
            assertTrue(SimulatedDiscord.waitUntilBlocked("SetApplicationId", Road.TIMEOUT_MILLIS));
            assertEquals(launchCommand, SimulatedDiscord.registeredLaunchCommand());
            assertEquals(0, SimulatedDiscord.applicationId());
        } finally {
            SimulatedDiscord.unblock("SetApplicationId");
        }
        assertTrue(Road.awaitResult(start));
        assertEquals(APP_ID, SimulatedDiscord.applicationId());
    }

    @Test
    void aSecondStartClearsAndDropsTheFirstClientBeforeMakingTheNewOne() throws Exception {
        Road.signInInteractively();
        SocialSdkBackend.nativeUpdatePresence("Exploring", "Sector 7", 0, "", "", "", "", "", 0, 0, false, "");
        assertNotNull(SimulatedDiscord.lastActivity());
        SimulatedDiscord.queueJoinSecret("join-secret-for-the-first-client");
        assertTrue(SocialSdkBackend.nativeSendActivityInvite(FRIEND_ID));
        Road.pump();

        SimulatedDiscord.blockNextCall("ClientCreate");
        CompletableFuture<Boolean> secondStart =
                Road.onAnotherThread(() -> SocialSdkBackend.nativeInit(APP_ID, LAUNCH_COMMAND, null));
        try {
            assertTrue(SimulatedDiscord.waitUntilBlocked("ClientCreate", Road.TIMEOUT_MILLIS));
            assertNull(SimulatedDiscord.lastActivity());
            assertEquals(1, SimulatedDiscord.liveClients(), "the first client outlived the start of the second");
        } finally {
            SimulatedDiscord.unblock("ClientCreate");
        }
        assertTrue(Road.awaitResult(secondStart));
        assertEquals(1, SimulatedDiscord.liveClients());
        Road.assertStatus(Road.AUTHORIZATION_REQUIRED);
        assertNull(SocialSdkBackend.nativePollJoinSecret());
        assertNull(SocialSdkBackend.nativePollInviteResult());
        assertNotNull(SocialSdkBackend.nativeTakeRefreshToken(), "the first client's refresh token was dropped");
    }

    static Stream<Arguments> signInsInFlight() {
        return Stream.of(
                arguments("a saved session being restored",
                        (Runnable) () -> Road.init(SimulatedDiscord.mintRefreshToken())),
                arguments("an authorization waiting for the player", (Runnable) () -> {
                    Road.init();
                    assertTrue(SocialSdkBackend.nativeAuthorize());
                }));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("signInsInFlight")
    void aStartWithoutATokenLetsThePlayerAuthorize(String name, Runnable firstClientSigningIn) {
        firstClientSigningIn.run();
        Road.init();
        assertTrue(SocialSdkBackend.nativeAuthorize());
        Road.assertStatus(Road.OPENING);

        Road.pump();  // the first client's answer finds it gone; only the new attempt goes on
        Road.assertStatus(Road.EXCHANGING);
        assertEquals(1, SimulatedDiscord.journal("GetToken").size());
        assertTrue(SimulatedDiscord.journal("UpdateToken").isEmpty());
    }
}
