package net.quorvane.Velmora.discord;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.CountDownLatch;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord.Outcome;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Test;

/**
 * Presence under Discord's rate limit and from several threads: one request
 * in flight at a time, the newest waiting, and Discord ends up showing what
 * the game asked for last.
 */
class PresenceQueueTest {
    @AfterEach
    void leaveNoState() {
        Road.leaveNoState();
    }

    private static List<String> detailsSubmitted() {
        List<String> details = new ArrayList<>();
        for (Map<String, String> update : SimulatedDiscord.journal("UpdateRichPresence")) {
            details.add(update.get("details"));
        }
        return details;
    }

    @Test
    void aRequestMadeWhileOneIsInFlightGoesOnceItHasAnswered() {
        Road.signInInteractively();
        Road.showDetails("Docking");
        SocialSdkBackend.nativeClearPresence();
        Road.showDetails("Trading");
        SocialSdkBackend.nativeClearPresence();
        assertEquals(List.of("Docking"), detailsSubmitted(), "a second request went while one was in flight");
        Road.pump();  // Docking answers; the newest request waits for Discord's pace
        assertEquals(0, SimulatedDiscord.journal("ClearRichPresence").size(), "a request went before its slot");
        Road.nextPresenceSlot();
        assertNull(SimulatedDiscord.lastActivity(), "the newest request, a clear, was not the one sent");
        assertEquals(List.of("Docking"), detailsSubmitted(), "an older request went after a newer one");
        assertEquals(1, SimulatedDiscord.journal("ClearRichPresence").size());
    }

    @Test
    void aRateLimitedUpdateIsSentAgainAfterTheWaitDiscordAsksFor() {
        Road.signInInteractively();
        SimulatedDiscord.scriptOutcome("UpdateRichPresence", Outcome.rateLimited(0.05F));
        Road.showDetails("Docking");
        Road.pump();  // refused for now
        assertNull(SimulatedDiscord.lastActivity());
        Road.nextPresenceSlot();  // later than the 50 ms Discord asked for
        assertEquals("Docking", Road.shownDetails());
        assertEquals(List.of("Docking", "Docking"), detailsSubmitted());
    }

    @Test
    void aRateLimitedUpdateReplacedMeanwhileGivesWayToTheNewerOne() {
        Road.signInInteractively();
        SimulatedDiscord.scriptOutcome("UpdateRichPresence", Outcome.rateLimited(0.05F));
        Road.showDetails("Docking");
        Road.pump();
        Road.showDetails("Trading");
        assertEquals(List.of("Docking"), detailsSubmitted(), "the newer update went during Discord's wait");
        Road.nextPresenceSlot();
        assertEquals("Trading", Road.shownDetails());
        assertEquals(List.of("Docking", "Trading"), detailsSubmitted());
    }

    /**
     * The activity shown again when the client becomes Ready must not
     * overwrite a newer one the game asked for meanwhile.
     */
    @Test
    void theShowingAgainAtReadyComesBeforeANewerRequest() {
        Road.init();
        SimulatedDiscord.holdCompletions("UpdateRichPresence");
        Road.showDetails("Loading");
        SimulatedDiscord.forceStatus(Road.CLIENT_CONNECTED);
        SimulatedDiscord.queueStatus(Road.CLIENT_READY);
        Road.pump();  // Ready: Discord dropped "Loading", which goes again once its update answers
        Road.showDetails("In the main menu");
        SimulatedDiscord.releaseHeld("UpdateRichPresence");
        Road.pump(3);
        Road.nextPresenceSlot();
        assertEquals("In the main menu", Road.shownDetails());
        assertEquals(List.of("Loading", "In the main menu"), detailsSubmitted());
    }

    /**
     * A hundred updates in two seconds make a request at once, the newest at
     * the next slot, and nothing more: Discord ends up showing the last.
     */
    @Test
    void aBurstGoesAtDiscordsPaceAndEndsShowingTheLast() {
        Road.signInInteractively();
        for (int update = 0; update < 100; ++update) {
            Road.showDetails("state " + update);
            Road.advance(20);
            Road.pump();
        }
        Road.nextPresenceSlot();
        Road.nextPresenceSlot();
        assertEquals("state 99", Road.shownDetails());
        List<String> submitted = detailsSubmitted();
        assertTrue(submitted.size() <= 3, "more than one request every four seconds: " + submitted.size());
        assertEquals(List.of(), List.of(SimulatedDiscord.contractBreaches()));
    }

    /** A game that sets its presence whenever its state changes, from two threads, under Discord's rate limit. */
    @Test
    void aBurstFromTwoThreadsUnderTheRateLimitEndsShowingTheLastRequest() throws Exception {
        Road.signInInteractively();
        SimulatedDiscord.setPresenceRateLimit(5, 100);
        CountDownLatch start = new CountDownLatch(1);
        List<CompletableFuture<Void>> bursts = new ArrayList<>();
        for (String thread : List.of("interface", "simulation")) {
            bursts.add(Road.onAnotherThread(() -> {
                try {
                    start.await();
                } catch (InterruptedException interrupted) {
                    Thread.currentThread().interrupt();
                }
                for (int update = 0; update < 40; ++update) {
                    Road.showDetails(thread + " state " + update);
                    if (update % 7 == 0) {
                        SocialSdkBackend.nativeClearPresence();
                    }
                }
                return null;
            }));
        }
        CompletableFuture<Void> frames = Road.onAnotherThread(() -> {
            for (int frame = 0; frame < 200; ++frame) {
                Road.pump();
            }
            return null;
        });
        start.countDown();
        for (CompletableFuture<Void> burst : bursts) {
            Road.awaitResult(burst);
        }
        Road.awaitResult(frames);
        Road.showDetails("Docked at Orion");
        for (int slot = 0; slot < 10 && !"Docked at Orion".equals(Road.shownDetails()); ++slot) {
            Road.nextPresenceSlot();
        }
        assertEquals("Docked at Orion", Road.shownDetails());
        assertEquals(List.of(), List.of(SimulatedDiscord.contractBreaches()));
        List<String> submitted = detailsSubmitted();
        assertTrue(submitted.size() < 80, "every update went to Discord; none waited for the one in flight");
    }
}
