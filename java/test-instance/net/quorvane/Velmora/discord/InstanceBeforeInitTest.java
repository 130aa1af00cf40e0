package net.quorvane.Velmora.discord;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import net.quorvane.Velmora.discord.sim.SimulatedDiscord;
import net.quorvane.Velmora.discord.texts.GameTexts;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Test;

/** The natives declared as instance methods, before nativeInit: the same answers as the static ones. */
class InstanceBeforeInitTest {
    private final SocialSdkBackend backend = new SocialSdkBackend();

    @AfterEach
    void leaveNoState() {
        backend.nativeShutdown();
        SimulatedDiscord.reset();
    }

    @Test
    void queriesAnswerNothingYet() {
        assertEquals(GameTexts.NOT_SIGNED_IN, backend.nativeSocialStatus());
        assertNull(backend.nativeTakeRefreshToken());
        assertNull(backend.nativePollInviteResult());
        assertNull(backend.nativePollJoinSecret());
        String[] friends = backend.nativeGetFriends();
        assertNotNull(friends);
        assertEquals(0, friends.length);
        assertNoClientCall();
    }

    @Test
    void actionsRefuseOrDoNothing() {
        assertFalse(backend.nativeAuthorize());
        assertFalse(backend.nativeSendActivityInvite("1"));
        backend.nativeRunCallbacks();
        backend.nativeClearPresence();
        backend.nativeUpdatePresence("Exploring", "In a party", 1700000000L, "map", "The map", "class", "Ranger",
                "party-1", 2, 4, true, "join-1");
        backend.nativeShutdown();
        assertNoClientCall();
    }

    /** Every client call needs a client, and none was made. */
    private static void assertNoClientCall() {
        assertTrue(SimulatedDiscord.journal("ClientCreate").isEmpty());
        assertEquals(0, SimulatedDiscord.liveClients());
    }
}
