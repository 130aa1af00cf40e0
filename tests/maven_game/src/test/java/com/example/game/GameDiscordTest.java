package com.example.game;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import net.quorvane.Velmora.discord.SocialStatus;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Test;

class GameDiscordTest {
    private static final long APPLICATION_ID = 1276543210987654321L;

    private GameDiscord discord;

    private void runFramesUntilConnected() {
        for (int frames = 0; frames < 100 && !discord.status().isConnected(); ++frames) {
            discord.frame();
        }
        assertEquals(SocialStatus.CONNECTED, discord.status());
    }

    @AfterEach
    void stopDiscord() {
        if (discord != null) {
            discord.stop();
        }
        SimulatedDiscord.reset();
    }

    @Test
    void theFirstStartSignsInAndTheNextRestoresTheSession() {
        discord = new GameDiscord(APPLICATION_ID, null);
        assertTrue(discord.start());
        assertEquals(SocialStatus.AUTHORIZATION_REQUIRED, discord.status());
        assertTrue(discord.status().offersConnect());
        assertTrue(discord.connect());  // the simulated Discord approves by itself
        runFramesUntilConnected();
        String stored = discord.storedRefreshToken();
        assertNotNull(stored);
        discord.stop();

        discord = new GameDiscord(APPLICATION_ID, stored);
        assertTrue(discord.start());
        assertEquals(SocialStatus.RESTORING, discord.status());
        runFramesUntilConnected();
        assertTrue(!stored.equals(discord.storedRefreshToken()), "the restore stored a new refresh token");
    }

    @Test
    void thePresenceReachesDiscordWithItsStartInMilliseconds() {
        discord = new GameDiscord(APPLICATION_ID, null);
        assertTrue(discord.start());
        assertTrue(discord.connect());
        runFramesUntilConnected();

        long startedAt = System.currentTimeMillis();
        discord.showPlaying("Exploring the Orion Reach", startedAt);
        assertEquals("Exploring the Orion Reach", SimulatedDiscord.lastActivity().get("details"));
        assertEquals(Long.toString(startedAt), SimulatedDiscord.lastActivity().get("start"));
    }
}
