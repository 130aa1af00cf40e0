package net.quorvane.Velmora.discord;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;
import static org.junit.jupiter.params.provider.Arguments.arguments;

import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.TimeUnit;
import java.util.function.BooleanSupplier;
import java.util.function.Supplier;
import java.util.stream.Stream;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord;
import net.quorvane.Velmora.discord.testing.Clocks;
import net.quorvane.Velmora.discord.texts.GameTexts;
import org.junit.jupiter.params.provider.Arguments;

/**
 * The roads a game walks through the natives against the simulated Discord,
 * and the clean-up every test ends with. The simulator delivers one step per
 * pump, so the pump counts below are exact.
 */
final class Road {
    static final long APP_ID = 1276543210987654321L;
    static final String LAUNCH_COMMAND = "velmora://launch";

    // Client::Status numbers.
    static final int CLIENT_DISCONNECTED = 0;
    static final int CLIENT_CONNECTED = 2;
    static final int CLIENT_READY = 3;
    static final int CLIENT_RECONNECTING = 4;

    // ErrorType numbers.
    static final int NETWORK_ERROR = 1;
    static final int VALIDATION_ERROR = 6;
    static final int ABORTED = 7;
    static final int AUTHORIZATION_FAILED = 8;

    // The status line.
    static final String NOT_SIGNED_IN = GameTexts.NOT_SIGNED_IN;
    static final String AUTHORIZATION_REQUIRED = GameTexts.AUTHORIZATION_REQUIRED;
    static final String RESTORING = GameTexts.RESTORING;
    static final String CONNECTED_TEXT = GameTexts.CONNECTED;
    static final String RECONNECTING_TEXT = GameTexts.RECONNECTING;
    static final String DISCONNECTED_TEXT = GameTexts.DISCONNECTED;
    static final String OPENING = GameTexts.OPENING_AUTHORIZATION;
    static final String CANCELLED = GameTexts.AUTHORIZATION_FAILED;
    static final String EXCHANGING = GameTexts.EXCHANGING_CODE;
    static final String EXCHANGE_FAILED = GameTexts.EXCHANGE_FAILED;
    static final String SESSION_EXPIRED = GameTexts.SESSION_EXPIRED;
    static final String CONNECTING = GameTexts.CONNECTING;
    static final String UPDATE_FAILED = GameTexts.TOKEN_UPDATE_FAILED;
    static final String UNREACHABLE = GameTexts.UNREACHABLE;

    /** Connecting, Connected, Ready: one pump each. */
    static final int CONNECT_WALK = 3;
    /** Refresh answer, token update answer, then the walk. */
    static final int RESTORE_PUMPS = 2 + CONNECT_WALK;
    /** Authorization answer, exchange answer, token update answer, then the walk. */
    static final int AUTHORIZE_PUMPS = 3 + CONNECT_WALK;

    /** How long a test waits for another thread to reach a point it set up. */
    static final long TIMEOUT_MILLIS = 30_000;
    /** Longer than the library's first wait before it sends a request again (1 s). */
    static final long FIRST_RETRY_MILLIS = 3_000;
    /** The pace the library sends presence to Discord at: a request every 4 s. */
    static final long PRESENCE_PACE_MILLIS = 4_000;

    private static final List<String> statusLinesSeen = new ArrayList<>();

    private Road() {}

    /** The status line; every line read here is later checked for secrets. */
    static String status() {
        String line = SocialSdkBackend.nativeSocialStatus();
        statusLinesSeen.add(line);
        return line;
    }

    /** The status line is this text; a mismatch is told without a line that would show a secret. */
    static void assertStatus(String expected) {
        String line = status();
        if (expected.equals(line)) {
            return;
        }
        List<String> secrets = SimulatedDiscord.issuedSecrets();
        if (showsAnyOf(secrets, expected) || showsAnyOf(secrets, line)) {
            fail("the status line differs and shows a token, code or verifier");
        }
        assertEquals(expected, line);
    }

    static void pump() {
        SocialSdkBackend.nativeRunCallbacks();
    }

    static void pump(int times) {
        for (int i = 0; i < times; ++i) {
            pump();
        }
    }

    /** Time passes for the library and the simulated Discord: what waits for its time goes at the next pump. */
    static void advance(long millis) {
        Clocks.advance(millis);
    }

    /** The pace Discord takes presence at passes, and a frame: a presence request waiting for its slot goes. */
    static void nextPresenceSlot() {
        advance(PRESENCE_PACE_MILLIS);
        pump();
    }

    /** A frame a second, as the clocks go, until the status line reads expected, at most seconds of them. */
    static void secondsUntilStatus(String expected, int seconds) {
        secondsUntil(() -> expected.equals(status()), seconds);
        assertStatus(expected);
    }

    /** A frame a second, as the clocks go, until reached holds, at most seconds of them. */
    static void secondsUntil(BooleanSupplier reached, int seconds) {
        for (int second = 0; second < seconds && !reached.getAsBoolean(); ++second) {
            advance(1_000);
            pump();
        }
    }

    /** Checks each millisecond until reached holds or the time is up; answers whether it held. */
    static boolean waitUntil(BooleanSupplier reached, long timeoutMillis) {
        long deadline = System.nanoTime() + TimeUnit.MILLISECONDS.toNanos(timeoutMillis);
        while (!reached.getAsBoolean()) {
            if (System.nanoTime() >= deadline) {
                return false;
            }
            try {
                Thread.sleep(1);
            } catch (InterruptedException interrupted) {
                Thread.currentThread().interrupt();
                return false;
            }
        }
        return true;
    }

    /** The refresh token waiting now, null when none; one that is there must be one Discord issued. */
    static String takeRefreshToken() {
        String token = SocialSdkBackend.nativeTakeRefreshToken();
        assertTrue(token == null || SimulatedDiscord.issuedSecrets().contains(token),
                "the refresh token handed out is not one Discord issued");
        return token;
    }

    /** No refresh token waits; a failure never shows one. */
    static void assertNoRefreshToken(String why) {
        assertTrue(SocialSdkBackend.nativeTakeRefreshToken() == null, why);
    }

    /** A client for APP_ID without a saved sign-in. */
    static void init() {
        assertTrue(SocialSdkBackend.nativeInit(APP_ID, LAUNCH_COMMAND, null));
        assertStatus(AUTHORIZATION_REQUIRED);
    }

    /** A client for APP_ID that restores this saved sign-in. */
    static void init(String savedToken) {
        assertTrue(SocialSdkBackend.nativeInit(APP_ID, LAUNCH_COMMAND, savedToken));
        assertStatus(RESTORING);
    }

    /** The player authorizes on the client there is, and it connects. */
    static void authorizeAndConnect() {
        assertTrue(SocialSdkBackend.nativeAuthorize());
        pump(AUTHORIZE_PUMPS);
        assertStatus(CONNECTED_TEXT);
    }

    static void signInInteractively() {
        init();
        authorizeAndConnect();
    }

    /** Shows an activity friends can join, as Discord needs for an invite, and lets Discord answer it. */
    static void showJoinableActivity() {
        SocialSdkBackend.nativeUpdatePresence("Exploring", "In a fleet", 0, "", "", "", "", "fleet-7", 1, 4, true,
                "join-fleet-7");
        pump();
    }

    /** Starts with a token saved by an earlier run and connects; the new token stays pending. */
    static void restoreSaved() {
        init(SimulatedDiscord.mintRefreshToken());
        pump(RESTORE_PUMPS);
        assertStatus(CONNECTED_TEXT);
    }

    /** Discord failing in ways a later try may get past, by name: none of them ends a sign-in. */
    static Stream<Arguments> transientFailures() {
        return Stream.of(
                arguments("Discord rate limits the request", SimulatedDiscord.Outcome.rateLimited(0.05F)),
                arguments("Discord's server fails", SimulatedDiscord.Outcome.serverError(503)),
                arguments("the network is down", SimulatedDiscord.Outcome.offline()));
    }

    /** The details the game shows, as nativeUpdatePresence takes them, with nothing else. */
    static void showDetails(String details) {
        SocialSdkBackend.nativeUpdatePresence(details, null, 0, null, null, null, null, null, 0, 0, false, null);
    }

    /** The details Discord shows; null when it shows no activity. */
    static String shownDetails() {
        Map<String, String> activity = SimulatedDiscord.lastActivity();
        return activity == null ? null : activity.get("details");
    }

    /** The two calls that end a client's mailboxes: a new start and a shutdown, by name. */
    static Stream<Arguments> restarts() {
        return Stream.of(
                arguments("a new start", (Runnable) Road::init),
                arguments("a shutdown", (Runnable) SocialSdkBackend::nativeShutdown));
    }

    /** Runs work on another Java thread, for tests that park one thread inside the SDK. */
    static <T> CompletableFuture<T> onAnotherThread(Supplier<T> work) {
        return CompletableFuture.supplyAsync(work);
    }

    static <T> T awaitResult(CompletableFuture<T> work) throws Exception {
        return work.get(TIMEOUT_MILLIS, TimeUnit.MILLISECONDS);
    }

    /**
     * No client, empty mailboxes, a fresh simulator; and no status line read
     * during the test showed a token, code or verifier.
     */
    static void leaveNoState() {
        SocialSdkBackend.nativeShutdown();
        SocialSdkBackend.nativeTakeRefreshToken();
        List<String> secrets = SimulatedDiscord.issuedSecrets();
        List<String> linesSeen = List.copyOf(statusLinesSeen);
        statusLinesSeen.clear();
        SimulatedDiscord.reset();
        for (String line : linesSeen) {
            assertFalse(showsAnyOf(secrets, line), "a status line showed a token, code or verifier");
        }
    }

    private static boolean showsAnyOf(List<String> secrets, String line) {
        return secrets.stream().anyMatch(secret -> !secret.isEmpty() && line.contains(secret));
    }
}
