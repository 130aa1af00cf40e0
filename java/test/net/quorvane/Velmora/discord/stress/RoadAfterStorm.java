package net.quorvane.Velmora.discord.stress;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.List;
import java.util.Map;
import net.quorvane.Velmora.discord.SocialSdkBackend;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord;

/**
 * After a storm: every thread stopped, Discord settled, the client the
 * lifecycle threads left published (or a new one when they left none) must
 * walk the whole road, and its status line must have told the truth about it.
 */
final class RoadAfterStorm {
    /** Far more than a sign-in and the connection take, one step per pump. */
    private static final int MOST_PUMPS = 100;

    // Client::Status numbers and the texts their changes write.
    private static final int DISCONNECTED = 0;
    private static final Map<Integer, String> WRITTEN_BY_STATUS = Map.of(
            3, "Connected to Discord",
            4, "Reconnecting to Discord",
            DISCONNECTED, "Discord disconnected: click Connect");
    private static final List<String> IN_FLIGHT = List.of(
            "Not signed in to Discord",
            "Restoring encrypted Discord session",
            "Opening Discord authorization",
            "Exchanging Discord authorization code",
            "Connecting to Discord");
    private static final String JOIN_SECRET = "join-secret-after-the-storm";

    private RoadAfterStorm() {}

    /** Pumps until the simulator has nothing left to deliver. */
    static void settle() {
        for (int pumps = 0; pumps < MOST_PUMPS && SimulatedDiscord.queuedCallbacks() > 0; ++pumps) {
            SocialSdkBackend.nativeRunCallbacks();
        }
        assertEquals(0, SimulatedDiscord.queuedCallbacks(), "Discord never settled");
    }

    /**
     * With a client, a status line that fits it; then the client's own status
     * change reaches the line, a sign-in is accepted, asks for applicationId
     * and connects, and a join secret Discord delivers arrives. Settles first.
     */
    static void walk(long applicationId) {
        settle();
        if (SimulatedDiscord.liveClients() == 0) {
            assertEquals("Not signed in to Discord", SocialSdkBackend.nativeSocialStatus());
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
        assertTrue(SocialSdkBackend.nativeAuthorize(), "the current client's sign-in is stuck");
        List<Map<String, String>> requests = SimulatedDiscord.journal("Authorize");
        assertEquals(requestsBefore + 1, requests.size());
        assertEquals(String.valueOf(applicationId), requests.get(requests.size() - 1).get("clientId"));
        for (int pumps = 0; pumps < MOST_PUMPS && !isConnected(); ++pumps) {
            SocialSdkBackend.nativeRunCallbacks();
        }
        assertTrue(isConnected(), "the sign-in after the storm did not connect");

        for (int polls = 0; polls < 100_000 && SocialSdkBackend.nativePollJoinSecret() != null; ++polls) {
            // the storm's own secrets
        }
        SimulatedDiscord.queueJoinSecret(JOIN_SECRET);
        SocialSdkBackend.nativeRunCallbacks();
        assertEquals(JOIN_SECRET, SocialSdkBackend.nativePollJoinSecret());
    }

    /** Nothing is in flight once Discord is settled, and each text a status change writes stands until another of them comes. */
    private static void assertLineFitsTheClient(String line, int status) {
        assertFalse(IN_FLIGHT.contains(line), () -> "a live client, settled, and the status line reads " + line);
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
