package net.quorvane.Velmora.discord;

import static net.quorvane.Velmora.discord.Road.APP_ID;
import static net.quorvane.Velmora.discord.Road.LAUNCH_COMMAND;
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
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/** The client's connection status on the status line, shutting down, and a client dropped while in use. */
class LifecycleTest {
    private static final String FRIEND_ID = "310000000000000001";  // a friend in the simulator's default list
    private static final String BLOCKED_ID = "310000000000000004";  // blocked in the simulator's default list
    private static final Map<Integer, String> STATUS_TEXTS = Map.of(
            Road.CLIENT_READY, Road.CONNECTED_TEXT,
            Road.CLIENT_RECONNECTING, Road.RECONNECTING_TEXT,
            Road.CLIENT_DISCONNECTED, Road.DISCONNECTED_TEXT);

    @AfterEach
    void leaveNoState() {
        Road.leaveNoState();
    }

    static Stream<Arguments> statusChanges() {
        List<Arguments> changes = new ArrayList<>();
        int[][] errorsAndDetails = {{0, 0}, {1, 0}, {2, 4004}};
        for (int status = 0; status <= 6; ++status) {
            for (int[] errorAndDetail : errorsAndDetails) {
                changes.add(arguments(status, errorAndDetail[0], errorAndDetail[1]));
            }
        }
        return changes.stream();
    }

    @ParameterizedTest(name = "status {0}, error {1}, detail {2}")
    @MethodSource("statusChanges")
    void onlyReadyReconnectingAndDisconnectedReachTheStatusLine(int status, int error, int detail) {
        Road.init();
        SimulatedDiscord.queueStatus(status, error, detail);
        Road.pump();
        assertEquals(status, SimulatedDiscord.status());
        Road.assertStatus(STATUS_TEXTS.getOrDefault(status, Road.AUTHORIZATION_REQUIRED));
    }

    /** The restore under way connects the client: the line does not ask the player to. */
    @Test
    void aDisconnectDuringARestoreLeavesTheSignInInFlight() {
        SimulatedDiscord.holdCompletions("RefreshToken");
        Road.init(SimulatedDiscord.mintRefreshToken());
        SimulatedDiscord.queueStatus(Road.CLIENT_DISCONNECTED, 1, 0);
        Road.pump();
        Road.assertStatus(Road.RESTORING);
        assertFalse(SocialSdkBackend.nativeAuthorize());

        SimulatedDiscord.releaseHeld("RefreshToken");
        Road.pump(2);
        Road.assertStatus(Road.CONNECTING);
    }

    @Test
    void aShutdownWithoutAClientOnlyResetsTheState() {
        Road.signInInteractively();
        Road.showJoinableActivity();
        assertTrue(SocialSdkBackend.nativeSendActivityInvite(FRIEND_ID));
        Road.pump();  // its outcome now waits to be polled
        SimulatedDiscord.holdCompletions("SendActivityInvite");
        assertTrue(SocialSdkBackend.nativeSendActivityInvite(BLOCKED_ID));
        // A start that fails after dropping the client leaves no client, and the line says so.
        SimulatedDiscord.scriptFault("SetActivityJoinCallback", 1);
        assertFalse(SocialSdkBackend.nativeInit(APP_ID, LAUNCH_COMMAND, null));
        assertEquals(0, SimulatedDiscord.liveClients());
        Road.assertStatus(Road.NOT_SIGNED_IN);
        SimulatedDiscord.releaseHeld("SendActivityInvite");
        assertEquals(1, SimulatedDiscord.queuedCallbacks());
        SimulatedDiscord.clearJournal();

        for (int shutdown = 1; shutdown <= 2; ++shutdown) {
            SocialSdkBackend.nativeShutdown();
            Road.assertStatus(Road.NOT_SIGNED_IN);
            assertNull(SocialSdkBackend.nativePollInviteResult());
            assertEquals(1, SimulatedDiscord.queuedCallbacks(), "a shutdown without a client ran the pump");
            assertTrue(SimulatedDiscord.journal("ClearRichPresence").isEmpty());
            assertTrue(SimulatedDiscord.journal("GetStatus").isEmpty());
            assertTrue(SimulatedDiscord.journal("ClientCreate").isEmpty());
        }

        // The pump runs without a client too; the stopped client's late outcome is not kept.
        Road.pump();
        assertEquals(0, SimulatedDiscord.queuedCallbacks());
        assertNull(SocialSdkBackend.nativePollInviteResult());
    }

    @Test
    void aShutdownKeepsTheRefreshTokenAndEmptiesTheOtherMailboxes() {
        Road.signInInteractively();  // its refresh token waits, not taken
        Road.showJoinableActivity();
        assertTrue(SocialSdkBackend.nativeSendActivityInvite(FRIEND_ID));
        SimulatedDiscord.queueJoinSecret("join-secret-before-shutdown");
        Road.pump();

        SocialSdkBackend.nativeShutdown();
        Road.assertStatus(Road.NOT_SIGNED_IN);
        assertEquals(0, SimulatedDiscord.liveClients());
        assertNotNull(Road.takeRefreshToken());
        Road.assertNoRefreshToken("a refresh token was handed out twice");
        assertNull(SocialSdkBackend.nativePollInviteResult());
        assertNull(SocialSdkBackend.nativePollJoinSecret());
    }

    /**
     * The stop is told at once, but it waits for the update still inside the
     * SDK: the client lives until the update returns, and the stop then
     * clears what the update set.
     */
    @Test
    void aClientShutDownDuringAPresenceUpdateLivesUntilTheUpdateReturns() throws Exception {
        Road.init();
        SimulatedDiscord.blockNextCall("UpdateRichPresence");
        CompletableFuture<Void> update = Road.onAnotherThread(() -> {
            SocialSdkBackend.nativeUpdatePresence("Crossing the rim", "Fleet of 3", 1700000000L, "rim", "The rim",
                    "", "", "", 0, 0, false, "");
            return null;
        });
        CompletableFuture<Void> shutdown;
        try {
            assertTrue(SimulatedDiscord.waitUntilBlocked("UpdateRichPresence", Road.TIMEOUT_MILLIS));
            shutdown = Road.onAnotherThread(() -> {
                SocialSdkBackend.nativeShutdown();
                return null;
            });
            assertTrue(Road.waitUntil(() -> Road.NOT_SIGNED_IN.equals(Road.status()), Road.TIMEOUT_MILLIS));
            assertEquals(1, SimulatedDiscord.liveClients(), "the client went while a native still used it");
            assertFalse(shutdown.isDone(), "the stop entered the SDK while the update was inside it");
        } finally {
            SimulatedDiscord.unblock("UpdateRichPresence");
        }
        Road.awaitResult(update);
        Road.awaitResult(shutdown);
        assertEquals(0, SimulatedDiscord.liveClients());
        assertNull(SimulatedDiscord.lastActivity(), "the stop left the update's activity shown");
        assertEquals(List.of(), List.of(SimulatedDiscord.contractBreaches()));
    }
}
