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

/** Every native before nativeInit: quiet answers, and no call reaches Discord. */
class BeforeInitTest {
    @AfterEach
    void leaveNoState() {
        SocialSdkBackend.nativeShutdown();
        SimulatedDiscord.reset();
    }

    @Test
    void queriesAnswerNothingYet() {
        assertEquals(GameTexts.NOT_SIGNED_IN, SocialSdkBackend.nativeSocialStatus());
        assertNull(SocialSdkBackend.nativeTakeRefreshToken());
        assertNull(SocialSdkBackend.nativePollInviteResult());
        assertNull(SocialSdkBackend.nativePollJoinSecret());
        String[] friends = SocialSdkBackend.nativeGetFriends();
        assertNotNull(friends);
        assertEquals(0, friends.length);
        assertNoClientCall();
    }

    @Test
    void actionsRefuseOrDoNothing() {
        assertFalse(SocialSdkBackend.nativeAuthorize());
        assertFalse(SocialSdkBackend.nativeSendActivityInvite("1"));
        SocialSdkBackend.nativeRunCallbacks();
        SocialSdkBackend.nativeClearPresence();
        SocialSdkBackend.nativeUpdatePresence("Exploring", "In a party", 1700000000L, "map", "The map", "class",
                "Ranger", "party-1", 2, 4, true, "join-1");
        SocialSdkBackend.nativeShutdown();
        assertNoClientCall();
    }

    /** Every client call needs a client, and none was made. */
    private static void assertNoClientCall() {
        assertTrue(SimulatedDiscord.journal("ClientCreate").isEmpty());
        assertEquals(0, SimulatedDiscord.liveClients());
    }
}
