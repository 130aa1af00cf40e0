package net.quorvane.Velmora.discord;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.concurrent.TimeUnit;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord;
import net.quorvane.Velmora.discord.texts.GameTexts;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Test;

/** A whole game session through natives declared as instance methods: they behave as the static ones. */
class InstanceRoadTest {
    private static final long APPLICATION_ID = 1276543210987654321L;

    private final SocialSdkBackend backend = new SocialSdkBackend();

    @AfterEach
    void leaveNoState() {
        backend.nativeShutdown();
        backend.nativeTakeRefreshToken();
        SimulatedDiscord.reset();
    }

    @Test
    void signInPresenceFriendsInviteAndJoin() throws InterruptedException {
        SimulatedDiscord.setRelationships(SimulatedDiscord.Relationship.of(42, 1).displayName("Alice")
                .avatarUrl("https://cdn.example/42.png").status(0));
        assertTrue(backend.nativeInit(APPLICATION_ID, "velmora --from-discord", null));
        assertEquals(GameTexts.AUTHORIZATION_REQUIRED, backend.nativeSocialStatus());
        assertTrue(backend.nativeAuthorize());
        for (int frame = 0; frame < 20 && !backend.nativeSocialStatus().equals(GameTexts.CONNECTED); ++frame) {
            backend.nativeRunCallbacks();
        }
        assertEquals(GameTexts.CONNECTED, backend.nativeSocialStatus());
        assertNotNull(backend.nativeTakeRefreshToken());
        assertNull(backend.nativeTakeRefreshToken());

        // Joinable, as Discord needs for an invite; the invite goes once the update has answered.
        backend.nativeUpdatePresence("Exploring", "In a fleet", 0, "", "", "", "", "fleet-7", 1, 4, true,
                "join-fleet-7");
        assertEquals("Exploring", SimulatedDiscord.lastActivity().get("details"));

        assertArrayEquals(new String[] {"42\tAlice\t0\thttps://cdn.example/42.png"}, backend.nativeGetFriends());
        assertTrue(backend.nativeSendActivityInvite("42"));
        backend.nativeRunCallbacks();
        backend.nativeRunCallbacks();
        assertEquals(GameTexts.INVITE_SENT, backend.nativePollInviteResult());

        SimulatedDiscord.queueJoinSecret("join-fleet-7");
        backend.nativeRunCallbacks();
        assertEquals("join-fleet-7", backend.nativePollJoinSecret());

        // The clear goes at Discord's pace, four seconds after the update: the
        // game's frames run on meanwhile, on the real clock of the shipped library.
        backend.nativeClearPresence();
        long giveUpAt = System.nanoTime() + TimeUnit.SECONDS.toNanos(10);
        while (SimulatedDiscord.lastActivity() != null && System.nanoTime() < giveUpAt) {
            backend.nativeRunCallbacks();
            Thread.sleep(10);
        }
        assertNull(SimulatedDiscord.lastActivity());
        backend.nativeShutdown();
        assertEquals(GameTexts.NOT_SIGNED_IN, backend.nativeSocialStatus());
    }
}
