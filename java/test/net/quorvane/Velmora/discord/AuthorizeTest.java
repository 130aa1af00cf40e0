package net.quorvane.Velmora.discord;

import static net.quorvane.Velmora.discord.Road.APP_ID;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.params.provider.Arguments.arguments;

import java.nio.charset.StandardCharsets;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;
import java.util.Base64;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.stream.Stream;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord.Outcome;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;
import org.junit.jupiter.params.provider.ValueSource;

/** The player signs in through Discord's authorization with a code verifier, then the code exchange. */
class AuthorizeTest {
    /** What the simulated SDK answers for Client::GetDefaultPresenceScopes. */
    private static final String DEFAULT_PRESENCE_SCOPES = "openid sdk.social_layer_presence";

    @AfterEach
    void leaveNoState() {
        Road.leaveNoState();
    }

    @Test
    void thePlayerSignsInStepByStep() {
        Road.init();
        assertTrue(SocialSdkBackend.nativeAuthorize());
        Road.assertStatus(Road.OPENING);
        assertEquals(1, SimulatedDiscord.journal("Authorize").size());

        Road.pump();  // the player authorized
        Road.assertStatus(Road.EXCHANGING);
        assertEquals(1, SimulatedDiscord.journal("GetToken").size());

        Road.pump();  // the code was exchanged
        Road.assertStatus(Road.EXCHANGING);
        assertEquals(1, SimulatedDiscord.journal("UpdateToken").size());
        assertTrue(SimulatedDiscord.journal("Connect").isEmpty());

        Road.pump();  // the client took the token
        Road.assertStatus(Road.CONNECTING);
        assertEquals(1, SimulatedDiscord.journal("Connect").size());

        Road.pump(Road.CONNECT_WALK - 1);
        Road.assertStatus(Road.CONNECTING);
        Road.pump();
        Road.assertStatus(Road.CONNECTED_TEXT);

        assertNotNull(Road.takeRefreshToken());
        Road.assertNoRefreshToken("a refresh token was handed out twice");
    }

    @Test
    void theRequestAsksForPresenceWithAChallengeThatTheExchangesVerifierAnswers() throws Exception {
        Road.init();
        assertTrue(SocialSdkBackend.nativeAuthorize());
        Map<String, String> request = single(SimulatedDiscord.journal("Authorize"));
        assertEquals(Set.of("clientId", "scopes", "codeChallenge"), request.keySet());
        assertEquals(String.valueOf(APP_ID), request.get("clientId"));
        assertEquals(DEFAULT_PRESENCE_SCOPES, request.get("scopes"));

        Road.pump();
        Map<String, String> exchange = single(SimulatedDiscord.journal("GetToken"));
        assertEquals(String.valueOf(APP_ID), exchange.get("applicationId"));
        assertTrue(s256(exchange.get("codeVerifier")).equals(request.get("codeChallenge")),
                "the challenge is not the S256 of the verifier the exchange sends");
        assertTrue(SimulatedDiscord.issuedSecrets().contains(exchange.get("code")),
                "the exchange sent a code Discord did not issue");

        Road.pump();  // Discord accepted the exchange: the client is given its token
        assertEquals(1, SimulatedDiscord.journal("UpdateToken").size());
    }

    static Stream<Arguments> refusals() {
        return Stream.of(
                arguments("there is no client", (Runnable) () -> {}),
                arguments("the client was shut down", (Runnable) () -> {
                    Road.init();
                    SocialSdkBackend.nativeShutdown();
                }),
                arguments("a saved session is being restored",
                        (Runnable) () -> Road.init(SimulatedDiscord.mintRefreshToken())),
                arguments("the code is being exchanged", (Runnable) () -> authorizeAndPump(1)),
                arguments("the new token is being applied", (Runnable) () -> authorizeAndPump(2)),
                arguments("the client is connected", (Runnable) Road::signInInteractively));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("refusals")
    void authorizationDoesNotStartWhen(String name, Runnable situation) {
        situation.run();
        String before = Road.status();
        int requests = SimulatedDiscord.journal("Authorize").size();
        assertFalse(SocialSdkBackend.nativeAuthorize());
        Road.assertStatus(before);
        assertEquals(requests, SimulatedDiscord.journal("Authorize").size());
    }

    @ParameterizedTest
    @ValueSource(ints = {0, 1, 2, 4, 5, 6})
    void authorizationStartsAtEveryStatusButReady(int clientStatus) {
        Road.init();
        SimulatedDiscord.forceStatus(clientStatus);
        assertTrue(SocialSdkBackend.nativeAuthorize());
        Road.assertStatus(Road.OPENING);
    }

    /**
     * Discord refused to renew the token of a client still connected: the
     * player is asked to authorize again, and the click starts the sign-in
     * though the client is Ready.
     */
    @Test
    void aRefusedRenewalLetsThePlayerSignInWhileConnected() {
        Road.signInInteractively();
        assertFalse(SocialSdkBackend.nativeAuthorize(), "a sign-in started while connected");
        SimulatedDiscord.scriptOutcome("RefreshToken", Outcome.invalidGrant());
        SimulatedDiscord.signalTokenExpiring();
        Road.pump(2);  // the renewal's refresh, refused
        Road.assertStatus(Road.SESSION_EXPIRED);
        assertEquals(Road.CLIENT_READY, SimulatedDiscord.status());

        assertTrue(SocialSdkBackend.nativeAuthorize());
        Road.assertStatus(Road.OPENING);
        Road.pump(Road.AUTHORIZE_PUMPS);
        Road.assertStatus(Road.CONNECTED_TEXT);
        assertEquals(2, SimulatedDiscord.journal("GetToken").size());
    }

    static Stream<Arguments> unsuccessfulAuthorizations() {
        return Stream.of(
                arguments("the player cancelled", Outcome.failure(Road.ABORTED)),
                arguments("Discord refused", Outcome.failure(Road.AUTHORIZATION_FAILED)),
                arguments("success without a code", Outcome.healthy().emptyCode()));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("unsuccessfulAuthorizations")
    void anUnsuccessfulAuthorizationEndsTheAttemptAndANewOneStartsAfresh(String name, Outcome authorization) {
        SimulatedDiscord.scriptOutcome("Authorize", authorization);
        authorizeAndPump(1);
        Road.assertStatus(Road.CANCELLED);
        assertTrue(SimulatedDiscord.journal("GetToken").isEmpty());

        assertASecondAttemptWithANewChallengeStarts();
        Road.pump(Road.AUTHORIZE_PUMPS);
        Road.assertStatus(Road.CONNECTED_TEXT);
    }

    static Stream<Arguments> failedExchanges() {
        return Stream.of(
                arguments("exchange refused", "GetToken", Outcome.failure(Road.AUTHORIZATION_FAILED),
                        Road.EXCHANGE_FAILED, false),
                arguments("a spent code", "GetToken", Outcome.invalidGrant(), Road.EXCHANGE_FAILED, false),
                arguments("exchange without an access token", "GetToken", Outcome.healthy().emptyAccessToken(),
                        Road.EXCHANGE_FAILED, true),
                arguments("token update refused", "UpdateToken", Outcome.failure(Road.AUTHORIZATION_FAILED),
                        Road.UPDATE_FAILED, true));
    }

    /** Whatever ends the sign-in, a refresh token Discord issued on the way reaches the game. */
    @ParameterizedTest(name = "{0}")
    @MethodSource("failedExchanges")
    void aFailedExchangeEndsTheSignInWithoutConnecting(String name, String op, Outcome outcome, String failureText,
            boolean refreshTokenIssued) {
        SimulatedDiscord.scriptOutcome(op, outcome);
        authorizeAndPump(Road.AUTHORIZE_PUMPS);
        Road.assertStatus(failureText);
        assertTrue(SimulatedDiscord.journal("Connect").isEmpty());
        assertEquals(refreshTokenIssued, Road.takeRefreshToken() != null, "the issued refresh token reached the game");
        assertTrue(SocialSdkBackend.nativeAuthorize(), "the failed sign-in still counts as in flight");
    }

    /** A token update lost on the network goes again, and the player is signed in. */
    @Test
    void aTokenUpdateLostOnTheNetworkGoesAgainAndConnects() {
        SimulatedDiscord.scriptOutcome("UpdateToken", Outcome.offline());
        authorizeAndPump(3);  // the approval, the exchange, the update's failure
        assertEquals(1, SimulatedDiscord.journal("UpdateToken").size());
        assertTrue(SimulatedDiscord.journal("Connect").isEmpty());

        Road.secondsUntilStatus(Road.CONNECTED_TEXT, 5);
        assertEquals(2, SimulatedDiscord.journal("UpdateToken").size());
        assertNotNull(Road.takeRefreshToken());
    }

    /** The code Discord never received is unspent: the exchange goes again and the player is signed in. */
    @ParameterizedTest(name = "{0}")
    @MethodSource("net.quorvane.Velmora.discord.Road#transientFailures")
    void aTransientExchangeFailureIsTriedAgainUntilItConnects(String name, Outcome failure) {
        SimulatedDiscord.scriptOutcome("GetToken", failure);
        authorizeAndPump(2);  // the approval, then the exchange's failure
        Road.assertStatus(Road.UNREACHABLE);
        assertEquals(1, SimulatedDiscord.journal("GetToken").size());
        assertFalse(SocialSdkBackend.nativeAuthorize(), "a second sign-in started while the exchange is retried");

        Road.secondsUntilStatus(Road.CONNECTED_TEXT, 5);
        List<Map<String, String>> exchanges = SimulatedDiscord.journal("GetToken");
        assertEquals(2, exchanges.size());
        assertTrue(exchanges.get(0).equals(exchanges.get(1)), "the exchange went again with other values");
        assertNotNull(Road.takeRefreshToken());
    }

    /** A retry after the code has expired could only be refused: the exchange fails at once. */
    @Test
    void anExchangeThatCouldOnlyGoAfterTheCodeExpiredFails() {
        SimulatedDiscord.scriptOutcome("GetToken", Outcome.rateLimited(11 * 60));
        authorizeAndPump(2);
        Road.assertStatus(Road.EXCHANGE_FAILED);
        assertTrue(SocialSdkBackend.nativeAuthorize());
    }

    /** The player closed the browser: the next click aborts the waiting attempt and signs in afresh. */
    @Test
    void anAbandonedSignInGivesWayToTheNextClick() {
        SimulatedDiscord.scriptOutcome("Authorize", Outcome.unanswered());
        authorizeAndPump(20);
        Road.assertStatus(Road.OPENING);

        assertASecondAttemptWithANewChallengeStarts();
        assertEquals(1, SimulatedDiscord.journal("AbortAuthorize").size());

        // The aborted attempt's answer arrives with the new one's and changes nothing.
        Road.pump(Road.AUTHORIZE_PUMPS);
        Road.assertStatus(Road.CONNECTED_TEXT);
        assertEquals(1, SimulatedDiscord.journal("GetToken").size());
    }

    /** The player approved in the first window after all: only the attempt that stands is exchanged. */
    @Test
    void anAbortedAttemptsLateApprovalChangesNothing() throws Exception {
        Road.init();
        SimulatedDiscord.holdCompletions("Authorize");
        assertTrue(SocialSdkBackend.nativeAuthorize());
        assertTrue(SocialSdkBackend.nativeAuthorize());
        SimulatedDiscord.releaseHeld("Authorize");
        Road.pump();
        Road.assertStatus(Road.EXCHANGING);
        Map<String, String> exchange = single(SimulatedDiscord.journal("GetToken"));
        String standingChallenge = SimulatedDiscord.journal("Authorize").get(1).get("codeChallenge");
        assertTrue(s256(exchange.get("codeVerifier")).equals(standingChallenge),
                "the exchange is not the standing attempt's");
        Road.pump(Road.AUTHORIZE_PUMPS - 1);
        Road.assertStatus(Road.CONNECTED_TEXT);
    }

    static Stream<Arguments> lateAnswers() {
        return Stream.of(
                arguments("success after a shutdown", Outcome.healthy(),
                        (Runnable) SocialSdkBackend::nativeShutdown, Road.NOT_SIGNED_IN),
                arguments("failure after a shutdown", Outcome.failure(Road.ABORTED),
                        (Runnable) SocialSdkBackend::nativeShutdown, Road.NOT_SIGNED_IN),
                arguments("success after a new start", Outcome.healthy(), (Runnable) Road::init,
                        Road.AUTHORIZATION_REQUIRED),
                arguments("failure after a new start", Outcome.failure(Road.ABORTED), (Runnable) Road::init,
                        Road.AUTHORIZATION_REQUIRED));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("lateAnswers")
    void anAnswerForAClientThatIsGoneExchangesNothing(String name, Outcome authorization, Runnable clientGoes,
            String finalStatus) {
        SimulatedDiscord.holdCompletions("Authorize");
        SimulatedDiscord.scriptOutcome("Authorize", authorization);
        authorizeAndPump(0);
        clientGoes.run();
        SimulatedDiscord.releaseHeld("Authorize");
        Road.pump();
        Road.assertStatus(finalStatus);
        assertTrue(SimulatedDiscord.journal("GetToken").isEmpty());
    }

    /** The player clicks again: a second attempt starts, with a verifier of its own. */
    private static void assertASecondAttemptWithANewChallengeStarts() {
        assertTrue(SocialSdkBackend.nativeAuthorize());
        Road.assertStatus(Road.OPENING);
        List<Map<String, String>> requests = SimulatedDiscord.journal("Authorize");
        assertEquals(2, requests.size());
        assertFalse(requests.get(0).get("codeChallenge").equals(requests.get(1).get("codeChallenge")),
                "the new attempt reused the first attempt's challenge");
    }

    /** A client without a saved sign-in whose player started authorizing, pumped this often. */
    private static void authorizeAndPump(int pumps) {
        Road.init();
        assertTrue(SocialSdkBackend.nativeAuthorize());
        Road.pump(pumps);
    }

    private static Map<String, String> single(List<Map<String, String>> calls) {
        assertEquals(1, calls.size());
        return calls.get(0);
    }

    /** The PKCE S256 challenge of a verifier: unpadded base64url of its SHA-256. */
    private static String s256(String verifier) throws NoSuchAlgorithmException {
        byte[] digest = MessageDigest.getInstance("SHA-256").digest(verifier.getBytes(StandardCharsets.US_ASCII));
        return Base64.getUrlEncoder().withoutPadding().encodeToString(digest);
    }
}
