package net.quorvane.Velmora.discord;

import static net.quorvane.Velmora.discord.Road.APP_ID;
import static net.quorvane.Velmora.discord.Road.LAUNCH_COMMAND;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.params.provider.Arguments.arguments;

import java.util.Arrays;
import java.util.List;
import java.util.Map;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.TimeoutException;
import java.util.stream.Stream;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * Starts, stops and sign-ins on different threads, overlapping, made to
 * interleave by parking one thread inside the simulated SDK. One thread is
 * inside the SDK at a time, so the others wait for the parked one wherever
 * they need the SDK; whatever the order, the client that is current keeps
 * its own state and the road on it still works.
 */
class RestartRaceTest {
    /** How long the restart gets to overtake a sign-in parked inside the SDK, if the library lets it. */
    private static final long OVERTAKE_MILLIS = 500;

    @AfterEach
    void leaveNoState() {
        Road.leaveNoState();
    }

    static Stream<Arguments> shutdownsOvertaken() {
        return withEach(Stream.of(arguments("ClearRichPresence"), arguments("RunCallbacks")), false, true);
    }

    /** The shutdown took the old client out and is parked in its last SDK calls when the new start comes. */
    @ParameterizedTest(name = "shutdown parked in {0}, new start restoring a session: {1}")
    @MethodSource("shutdownsOvertaken")
    void aShutdownOvertakenByANewStartLeavesTheNewClientItsState(String parkedIn, boolean restoring)
            throws Exception {
        Road.init();
        String saved = restoring ? SimulatedDiscord.mintRefreshToken() : null;
        SimulatedDiscord.blockNextCall(parkedIn);
        CompletableFuture<Void> shutdown = run(SocialSdkBackend::nativeShutdown);
        CompletableFuture<Void> start;
        try {
            assertTrue(SimulatedDiscord.waitUntilBlocked(parkedIn, Road.TIMEOUT_MILLIS));
            start = runGivingItTime(() -> assertTrue(SocialSdkBackend.nativeInit(APP_ID, LAUNCH_COMMAND, saved)));
        } finally {
            SimulatedDiscord.unblock(parkedIn);
        }
        Road.awaitResult(shutdown);
        Road.awaitResult(start);
        assertEquals(1, SimulatedDiscord.liveClients());

        SimulatedDiscord.queueJoinSecret("join-secret-for-the-new-client");
        if (restoring) {
            Road.assertStatus(Road.RESTORING);
            assertFalse(SocialSdkBackend.nativeAuthorize(), "a sign-in started while the restore runs");
            Road.pump(Road.RESTORE_PUMPS);
        } else {
            Road.assertStatus(Road.AUTHORIZATION_REQUIRED);
            assertTrue(SocialSdkBackend.nativeAuthorize());
            assertEquals(String.valueOf(APP_ID), lastAuthorizeRequest().get("clientId"));
            Road.pump(Road.AUTHORIZE_PUMPS);
        }
        Road.assertStatus(Road.CONNECTED_TEXT);
        assertEquals("join-secret-for-the-new-client", SocialSdkBackend.nativePollJoinSecret());
    }

    static Stream<Arguments> statusesOfAReplacedClient() {
        return withEach(Stream.of(arguments("Ready", Road.CLIENT_READY),
                arguments("Reconnecting", Road.CLIENT_RECONNECTING),
                arguments("Disconnected", Road.CLIENT_DISCONNECTED)), true, false);
    }

    /**
     * A presence update parked in the SDK holds the first client while it is
     * dropped; its status change, queued meanwhile, reaches it (the stop's own
     * pump delivers it) or dies with it (a new start ends it first).
     */
    @ParameterizedTest(name = "{0}, replaced by a new start: {2}")
    @MethodSource("statusesOfAReplacedClient")
    void aDroppedClientsStatusChangeLeavesTheStatusLineAlone(String name, int status, boolean byNewStart)
            throws Exception {
        Road.init();
        SimulatedDiscord.blockNextCall("UpdateRichPresence");
        CompletableFuture<Void> update = run(() -> SocialSdkBackend.nativeUpdatePresence("Holding the old client",
                "", 0, "", "", "", "", "", 0, 0, false, ""));
        CompletableFuture<Void> restart;
        try {
            assertTrue(SimulatedDiscord.waitUntilBlocked("UpdateRichPresence", Road.TIMEOUT_MILLIS));
            SimulatedDiscord.queueStatus(status);  // for the first client, the newest until a new start
            restart = runGivingItTime(byNewStart ? Road::init : SocialSdkBackend::nativeShutdown);
        } finally {
            SimulatedDiscord.unblock("UpdateRichPresence");
        }
        Road.awaitResult(update);
        Road.awaitResult(restart);
        Road.pump();
        assertEquals(0, SimulatedDiscord.queuedCallbacks());
        if (byNewStart) {
            assertEquals(Road.CLIENT_DISCONNECTED, SimulatedDiscord.status(), "the new client got the change");
            Road.assertStatus(Road.AUTHORIZATION_REQUIRED);
            assertTrue(SocialSdkBackend.nativeAuthorize(), "the player is not asked to sign in");
        } else {
            assertEquals(0, SimulatedDiscord.liveClients());
            Road.assertStatus(Road.NOT_SIGNED_IN);
        }
    }

    static Stream<Arguments> restartsDuringASignIn() {
        return Stream.of(
                arguments("a new start", (Runnable) () -> SocialSdkBackend.nativeInit(APP_ID, LAUNCH_COMMAND, null),
                        Road.AUTHORIZATION_REQUIRED),
                arguments("a shutdown", (Runnable) SocialSdkBackend::nativeShutdown, Road.NOT_SIGNED_IN));
    }

    /**
     * nativeAuthorize has copied the first client and is parked in the SDK
     * when another thread restarts. Whether the sign-in was refused or went
     * to the dropped client, the restart's state stands and the next sign-in
     * works.
     */
    @ParameterizedTest(name = "{0}")
    @MethodSource("restartsDuringASignIn")
    void aSignInOvertakenByARestartLeavesTheRestartsState(String name, Runnable restart, String restartStatus)
            throws Exception {
        Road.init();
        SimulatedDiscord.blockNextCall("GetStatus");
        CompletableFuture<Boolean> signIn = Road.onAnotherThread(SocialSdkBackend::nativeAuthorize);
        CompletableFuture<Void> restarting;
        try {
            assertTrue(SimulatedDiscord.waitUntilBlocked("GetStatus", Road.TIMEOUT_MILLIS));
            restarting = runGivingItTime(restart);
        } finally {
            SimulatedDiscord.unblock("GetStatus");
        }
        Road.awaitResult(signIn);
        Road.awaitResult(restarting);

        Road.pump(Road.AUTHORIZE_PUMPS);  // whatever the dropped client's sign-in brings
        Road.assertStatus(restartStatus);
        assertAllAuthorizeRequestsCarryTheApplicationId();
        if (restartStatus.equals(Road.NOT_SIGNED_IN)) {
            assertFalse(SocialSdkBackend.nativeAuthorize());
            return;
        }
        Road.authorizeAndConnect();
        assertAllAuthorizeRequestsCarryTheApplicationId();
    }

    static Stream<Arguments> callbacksHoldingTheirClient() {
        // A callback's own SDK call on the client it locked, how to reach it, and the drop.
        return withEach(Stream.of(
                arguments("the authorization's code exchange", "GetToken", false, 0),
                arguments("the refresh's token update", "UpdateToken", true, 0),
                arguments("the token update's connect", "Connect", true, 1)), true, false);
    }

    /**
     * Another thread drops the client while a callback is inside its own SDK
     * call on it; the callback's reference is then the last, and the client
     * must end after the pump returns, not inside the callback.
     */
    @ParameterizedTest(name = "{0}, dropped by a new start: {4}")
    @MethodSource("callbacksHoldingTheirClient")
    void aClientDroppedWhileItsCallbackRunsEndsOutsideTheCallback(String step, String parkedIn, boolean restoring,
            int pumpsBefore, boolean byNewStart) throws Exception {
        if (restoring) {
            Road.init(SimulatedDiscord.mintRefreshToken());
        } else {
            Road.init();
            assertTrue(SocialSdkBackend.nativeAuthorize());
        }
        Road.pump(pumpsBefore);
        SimulatedDiscord.blockNextCall(parkedIn);
        CompletableFuture<Void> pump = run(Road::pump);
        CompletableFuture<Void> drop;
        try {
            assertTrue(SimulatedDiscord.waitUntilBlocked(parkedIn, Road.TIMEOUT_MILLIS));
            drop = runGivingItTime(byNewStart ? Road::init : SocialSdkBackend::nativeShutdown);
        } finally {
            SimulatedDiscord.unblock(parkedIn);
        }
        Road.awaitResult(pump);
        Road.awaitResult(drop);
        Road.pump();  // the game's next frame

        assertEquals(List.of(), List.of(SimulatedDiscord.contractBreaches()));
        assertEquals(byNewStart ? 1 : 0, SimulatedDiscord.liveClients(), "the dropped client outlived the pump");
        Road.assertStatus(byNewStart ? Road.AUTHORIZATION_REQUIRED : Road.NOT_SIGNED_IN);
    }

    /** Each row once with each of the values as its last argument. */
    private static Stream<Arguments> withEach(Stream<Arguments> rows, Object... values) {
        return rows.flatMap(row -> Stream.of(values).map(value -> {
            Object[] given = row.get();
            Object[] extended = Arrays.copyOf(given, given.length + 1);
            extended[given.length] = value;
            return arguments(extended);
        }));
    }

    /** Runs work on another thread and gives it time to get as far as it can while another thread is parked. */
    private static CompletableFuture<Void> runGivingItTime(Runnable work) throws Exception {
        CompletableFuture<Void> running = run(work);
        try {
            running.get(OVERTAKE_MILLIS, TimeUnit.MILLISECONDS);
        } catch (TimeoutException waitsForTheParkedThread) {
            // It needs the SDK the parked thread is inside.
        }
        return running;
    }

    private static CompletableFuture<Void> run(Runnable work) {
        return Road.onAnotherThread(() -> {
            work.run();
            return null;
        });
    }

    private static Map<String, String> lastAuthorizeRequest() {
        List<Map<String, String>> requests = SimulatedDiscord.journal("Authorize");
        assertFalse(requests.isEmpty(), "no Authorize request");
        return requests.get(requests.size() - 1);
    }

    private static void assertAllAuthorizeRequestsCarryTheApplicationId() {
        for (Map<String, String> request : SimulatedDiscord.journal("Authorize")) {
            assertEquals(String.valueOf(APP_ID), request.get("clientId"), "an Authorize request for another client id");
        }
    }
}
