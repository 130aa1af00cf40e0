package net.quorvane.Velmora.discord.stress;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.locks.LockSupport;
import net.quorvane.Velmora.discord.SocialSdkBackend;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord;
import net.quorvane.Velmora.discord.testing.Clocks;
import net.quorvane.Velmora.discord.texts.GameTexts;

/**
 * After a storm: every thread stopped, Discord settled, the client the
 * lifecycle threads left published (or a new one when they left none) must
 * walk the whole road, its status line must have told the truth about it,
 * and Discord must end up showing the presence the game asked for last.
 */
final class RoadAfterStorm {
    /**
     * Far more than a sign-in and the connection take, one step per pump,
     * and the waits the backoffs and rate limits ask for.
     */
    private static final int MOST_PUMPS = 100;
    private static final long SECOND_EACH_FRAME = 1_000;
    /** A player who finds the sign-in waiting clicks again; more than the storm can leave unanswered. */
    private static final int MOST_CLICKS = 40;
    private static final int FRAMES_BEFORE_ANOTHER_CLICK = 5;
    private static final String OPENING = GameTexts.OPENING_AUTHORIZATION;
    private static final String LAST_PRESENCE = "the last presence the game asked for";

    // Client::Status numbers and the texts their changes write.
    private static final int DISCONNECTED = 0;
    private static final Map<Integer, String> WRITTEN_BY_STATUS = Map.of(
            3, GameTexts.CONNECTED,
            4, GameTexts.RECONNECTING,
            DISCONNECTED, GameTexts.DISCONNECTED);
    private static final List<String> IN_FLIGHT = List.of(
            GameTexts.NOT_SIGNED_IN,
            GameTexts.RESTORING,
            OPENING,
            GameTexts.EXCHANGING_CODE,
            GameTexts.CONNECTING,
            GameTexts.UNREACHABLE);
    private static final String JOIN_SECRET = "join-secret-after-the-storm";

    private RoadAfterStorm() {}

    /** Pumps until the simulator has nothing left to deliver and the library nothing to try again. */
    static void settle() {
        for (int pumps = 0; pumps < MOST_PUMPS; ++pumps) {
            frame();
        }
        assertEquals(0, SimulatedDiscord.queuedCallbacks(), "Discord never settled");
    }

    /**
     * One frame; a second of the library's and Discord's time passes with it,
     * so a backoff, a rate limit and the presence's pace come within the
     * pumps here, and a little real time for what the network still delivers.
     */
    private static void frame() {
        SocialSdkBackend.nativeRunCallbacks();
        Clocks.advance(SECOND_EACH_FRAME);
        LockSupport.parkNanos(1_000_000);
    }

    /**
     * With a client, a status line that fits it; then the client's own status
     * change reaches the line, a sign-in is accepted, asks for applicationId
     * and connects, and a join secret Discord delivers arrives. Settles first.
     */
    static void walk(long applicationId) {
        settle();
        if (SimulatedDiscord.liveClients() == 0) {
            assertEquals(GameTexts.NOT_SIGNED_IN, SocialSdkBackend.nativeSocialStatus());
            assertFalse(SocialSdkBackend.nativeAuthorize());
            assertTrue(SocialSdkBackend.nativeInit(applicationId, null, null));
        } else {
            assertEquals(1, SimulatedDiscord.liveClients(), "a dropped client outlived every thread that used it");
            assertLineFitsTheClient(SocialSdkBackend.nativeSocialStatus(), SimulatedDiscord.status());
        }

        SimulatedDiscord.queueStatus(DISCONNECTED);
        SocialSdkBackend.nativeRunCallbacks();
        assertEquals(WRITTEN_BY_STATUS.get(DISCONNECTED), SocialSdkBackend.nativeSocialStatus(),
                "the current client's status change did not reach the line");

        int requestsBefore = SimulatedDiscord.journal("Authorize").size();
        int clicks = 0;
        while (!isConnected() && clicks < MOST_CLICKS) {
            assertTrue(SocialSdkBackend.nativeAuthorize(), "the current client's sign-in is stuck");
            ++clicks;
            int framesOpening = 0;
            for (int pumps = 0; pumps < MOST_PUMPS && !isConnected(); ++pumps) {
                frame();
                // Discord answers at once unless the player never does: then the next click aborts it.
                if (OPENING.equals(SocialSdkBackend.nativeSocialStatus())
                        && ++framesOpening == FRAMES_BEFORE_ANOTHER_CLICK) {
                    break;
                }
            }
        }
        assertTrue(isConnected(), "the sign-in after the storm did not connect");
        List<Map<String, String>> requests = SimulatedDiscord.journal("Authorize");
        assertEquals(requestsBefore + clicks, requests.size());
        for (Map<String, String> request : requests.subList(requestsBefore, requests.size())) {
            assertEquals(String.valueOf(applicationId), request.get("clientId"));
        }

        for (int polls = 0; polls < 100_000 && SocialSdkBackend.nativePollJoinSecret() != null; ++polls) {
            // the storm's own secrets
        }
        SimulatedDiscord.queueJoinSecret(JOIN_SECRET);
        SocialSdkBackend.nativeRunCallbacks();
        assertEquals(JOIN_SECRET, SocialSdkBackend.nativePollJoinSecret());
    }

    /**
     * On the connected client: two threads burst presence updates and clears
     * under Discord's rate limit while the game pumps, then the game asks for
     * one last activity, which Discord must end up showing.
     */
    static void showTheLastPresence() throws InterruptedException {
        AtomicBoolean bursting = new AtomicBoolean(true);
        Thread pump = new Thread(() -> {
            while (bursting.get()) {
                frame();
            }
        }, "pump-after-the-storm");
        List<Thread> threads = new ArrayList<>();
        for (int thread = 0; thread < 2; ++thread) {
            int number = thread;
            threads.add(new Thread(() -> {
                for (int update = 0; update < 30; ++update) {
                    SocialSdkBackend.nativeUpdatePresence("burst " + number + "." + update, null, 0, null, null,
                            null, null, null, 0, 0, false, null);
                    if (update % 7 == 0) {
                        SocialSdkBackend.nativeClearPresence();
                    }
                }
            }, "presence-" + thread));
        }
        pump.start();
        threads.forEach(Thread::start);
        for (Thread thread : threads) {
            thread.join();
        }
        bursting.set(false);
        pump.join();

        SocialSdkBackend.nativeUpdatePresence(LAST_PRESENCE, null, 0, null, null, null, null, null, 0, 0, false, null);
        for (int pumps = 0; pumps < 10 * MOST_PUMPS && !(showsTheLastPresence()
                && SimulatedDiscord.queuedCallbacks() == 0); ++pumps) {
            frame();
        }
        assertTrue(showsTheLastPresence(), "Discord does not show the presence the game asked for last");
    }

    private static boolean showsTheLastPresence() {
        Map<String, String> shown = SimulatedDiscord.lastActivity();
        return shown != null && LAST_PRESENCE.equals(shown.get("details"));
    }

    /**
     * Nothing is in flight once Discord is settled but a sign-in that waits for a player who never answers, and
     * each text a status change writes stands until another of them comes.
     */
    private static void assertLineFitsTheClient(String line, int status) {
        boolean waitsForThePlayer = OPENING.equals(line) && SimulatedDiscord.unansweredAuthorizations() > 0;
        assertFalse(IN_FLIGHT.contains(line) && !waitsForThePlayer,
                () -> "a live client, settled, and the status line reads " + line);
        WRITTEN_BY_STATUS.forEach((written, text) -> {
            if (text.equals(line)) {
                WRITTEN_BY_STATUS.keySet().stream().filter(other -> !other.equals(written)).forEach(other ->
                        assertNotEquals(other.intValue(), status, () -> "the status line reads " + line
                                + " for a client whose status is " + status));
            }
        });
    }

    private static boolean isConnected() {
        return WRITTEN_BY_STATUS.get(3).equals(SocialSdkBackend.nativeSocialStatus());
    }
}
