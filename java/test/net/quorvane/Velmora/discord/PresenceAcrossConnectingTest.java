package net.quorvane.Velmora.discord;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.params.provider.Arguments.arguments;

import java.util.stream.Stream;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * Discord clears presence set before the client connects; the library shows
 * the presence the game last asked for again whenever its client becomes Ready.
 */
class PresenceAcrossConnectingTest {
    private static final String MAIN_MENU = "In the main menu";

    @AfterEach
    void leaveNoState() {
        Road.leaveNoState();
    }

    private static int updatesSubmitted() {
        return SimulatedDiscord.journal("UpdateRichPresence").size();
    }

    static Stream<Arguments> roadsToReady() {
        return Stream.of(
                arguments("a restored session", (Runnable) () -> {
                    Road.init(SimulatedDiscord.mintRefreshToken());
                    Road.showDetails(MAIN_MENU);
                    Road.pump(Road.RESTORE_PUMPS);
                    Road.nextPresenceSlot();  // shown again, at Discord's pace
                }),
                arguments("an interactive sign-in", (Runnable) () -> {
                    Road.init();
                    Road.showDetails(MAIN_MENU);
                    Road.authorizeAndConnect();
                    Road.nextPresenceSlot();
                }),
                arguments("presence set once connected", (Runnable) () -> {
                    Road.signInInteractively();
                    Road.showDetails(MAIN_MENU);
                }));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("roadsToReady")
    void thePresenceShowsOnceConnected(String name, Runnable road) {
        road.run();
        Road.assertStatus(Road.CONNECTED_TEXT);
        assertEquals(MAIN_MENU, Road.shownDetails());
    }

    @Test
    void theLastPresenceAskedForIsTheOneShown() {
        Road.init(SimulatedDiscord.mintRefreshToken());
        Road.showDetails("Loading");
        Road.showDetails(MAIN_MENU);
        Road.pump(Road.RESTORE_PUMPS);
        Road.nextPresenceSlot();
        assertEquals(MAIN_MENU, Road.shownDetails());
    }

    @Test
    void presenceClearedBeforeConnectingStaysCleared() {
        Road.init(SimulatedDiscord.mintRefreshToken());
        Road.showDetails(MAIN_MENU);
        SocialSdkBackend.nativeClearPresence();
        Road.pump(Road.RESTORE_PUMPS);
        Road.assertStatus(Road.CONNECTED_TEXT);
        assertNull(SimulatedDiscord.lastActivity());
        assertEquals(1, updatesSubmitted());
    }

    @ParameterizedTest(name = "after {0}")
    @MethodSource("net.quorvane.Velmora.discord.Road#restarts")
    void presenceIsForgottenAcrossARestart(String name, Runnable restart) {
        Road.init();
        Road.showDetails(MAIN_MENU);
        restart.run();
        Road.init(SimulatedDiscord.mintRefreshToken());
        Road.pump(Road.RESTORE_PUMPS);
        Road.assertStatus(Road.CONNECTED_TEXT);
        assertNull(SimulatedDiscord.lastActivity());
        assertEquals(1, updatesSubmitted());
    }

    @Test
    void presenceIsSentAgainAfterAReconnect() {
        Road.signInInteractively();
        Road.showDetails(MAIN_MENU);
        SimulatedDiscord.queueStatus(Road.CLIENT_RECONNECTING);
        Road.pump();
        Road.assertStatus(Road.RECONNECTING_TEXT);
        SimulatedDiscord.queueStatus(Road.CLIENT_READY);
        Road.pump();
        Road.assertStatus(Road.CONNECTED_TEXT);
        Road.nextPresenceSlot();
        assertEquals(MAIN_MENU, Road.shownDetails());
        assertEquals(2, updatesSubmitted());
    }
}
