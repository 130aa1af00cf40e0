package net.quorvane.Velmora.discord.stress;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import net.quorvane.Velmora.discord.SocialSdkBackend;
import net.quorvane.Velmora.discord.SocialStatus;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord.ClientStatus;
import net.quorvane.Velmora.discord.testing.Clocks;

/**
 * After a storm, every thread stopped: Discord settles, then the client the
 * lifecycle threads left standing (or a new one when they left none) signs
 * in and connects. Both count frames, never real time.
 */
final class AfterTheStorm {
    /** A second of the library's and Discord's time passes with each frame. */
    private static final long MILLIS_EACH_FRAME = 1_000;
    /**
     * The longest either side waits by itself before it asks or tells the
     * other something again: the library's backoff, the simulator's network
     * drop.
     */
    private static final long LONGEST_WAIT_MILLIS = 60_000;
    /** A queue that stays empty across this many frames has outlived every wait. */
    private static final int QUIET_FRAMES_OF_A_SETTLED_DISCORD = (int) (LONGEST_WAIT_MILLIS / MILLIS_EACH_FRAME) + 1;
    /** Only a guard against a library that keeps asking Discord for ever. */
    private static final int MOST_FRAMES_TO_SETTLE = 10_000;
    /**
     * The requests Discord answers with a completion. The pump sends what is
     * due before it delivers, so a request it sends and Discord refuses at
     * once would come and go within one frame; a settling frame holds these
     * answers back and queues them after the frame, where the queue shows them.
     */
    private static final String[] ANSWERED_REQUESTS = {
        "Authorize", "GetToken", "RefreshToken", "RevokeToken", "UpdateToken", "UpdateRichPresence",
        "SendActivityInvite",
    };
    /** Far more than a sign-in and the connection take, one step a frame, and the waits of the rate limits. */
    private static final int MOST_FRAMES_TO_CONNECT = 100;
    /** A player who finds the sign-in waiting clicks again; more than the storms can leave unanswered. */
    private static final int MOST_CLICKS = 40;
    private static final int FRAMES_BEFORE_ANOTHER_CLICK = 5;

    private AfterTheStorm() {}

    /**
     * Turns the asynchronous mode off, which queues what is in flight at
     * once, then pumps until the simulator's queue stays empty across more
     * frames than the longest wait: the library has nothing left to ask and
     * Discord nothing left to tell.
     */
    static void settle() {
        SimulatedDiscord.setAsynchronous(false, 0);
        for (String request : ANSWERED_REQUESTS) {
            SimulatedDiscord.holdCompletions(request);
        }
        int quietFrames = 0;
        int frames = 0;
        for (; frames < MOST_FRAMES_TO_SETTLE && quietFrames < QUIET_FRAMES_OF_A_SETTLED_DISCORD; ++frames) {
            settlingFrame();
            quietFrames = SimulatedDiscord.queuedCallbacks() == 0 ? quietFrames + 1 : 0;
        }
        for (String request : ANSWERED_REQUESTS) {
            SimulatedDiscord.releaseHeld(request);
        }
        assertEquals(QUIET_FRAMES_OF_A_SETTLED_DISCORD, quietFrames,
                "Discord never settled: after " + frames + " frames the library still asks it something");
    }

    /**
     * On a settled Discord: Discord tells the client it disconnected, which
     * the status line must say, so that even a connected one must sign in
     * again; then the player clicks Connect until it connects, again after a
     * sign-in left waiting for a player who never answers. The game keeps the
     * refresh tokens it takes meanwhile; answers how many there were.
     */
    static int signInAndConnect(StressRun run) {
        if (SimulatedDiscord.liveClients() == 0) {
            assertTrue(SocialSdkBackend.nativeInit(StressRun.APPLICATION_ID, null, null),
                    "nativeInit refused after the storm");
        }
        SimulatedDiscord.queueStatus(ClientStatus.DISCONNECTED);
        SocialSdkBackend.nativeRunCallbacks();
        assertEquals(SocialStatus.DISCONNECTED, status(), "Discord's own Disconnected did not reach the status line");
        int refreshTokens = 0;
        int clicks = 0;
        while (status() != SocialStatus.CONNECTED && clicks < MOST_CLICKS) {
            assertTrue(SocialSdkBackend.nativeAuthorize(), "the sign-in after the storm is stuck: " + status());
            ++clicks;
            int framesOpening = 0;
            for (int frames = 0; frames < MOST_FRAMES_TO_CONNECT && status() != SocialStatus.CONNECTED; ++frames) {
                frame();
                if (run.keepRefreshToken(SocialSdkBackend.nativeTakeRefreshToken())) {
                    ++refreshTokens;
                }
                // Discord answers at once unless the player never does: then the next click aborts it.
                if (status() == SocialStatus.OPENING_AUTHORIZATION && ++framesOpening == FRAMES_BEFORE_ANOTHER_CLICK) {
                    break;
                }
            }
        }
        assertEquals(SocialStatus.CONNECTED, status(), "the sign-in after the storm did not connect");
        return refreshTokens;
    }

    private static void frame() {
        SocialSdkBackend.nativeRunCallbacks();
        Clocks.advance(MILLIS_EACH_FRAME);
    }

    private static void settlingFrame() {
        frame();
        for (String request : ANSWERED_REQUESTS) {
            if (SimulatedDiscord.heldCompletions(request) > 0) {
                SimulatedDiscord.releaseHeld(request);
                SimulatedDiscord.holdCompletions(request);
            }
        }
    }

    private static SocialStatus status() {
        return SocialStatus.of(SocialSdkBackend.nativeSocialStatus());
    }
}
