package net.quorvane.Velmora.discord.testing;

import net.quorvane.Velmora.discord.SocialSdkBackend;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord;

/**
 * Time passing for the library and the simulated Discord together, so a test
 * reaches a backoff, the pace Discord takes presence at or a reconnect's
 * limit at once. The JUnit tests run a build of the library that has the
 * native this needs (the test {@code clocked} library folder); a shipped one
 * has not.
 */
public final class Clocks {
    static {
        // The native lives in the library SocialSdkBackend loads.
        SocialSdkBackend.nativeSocialStatus();
    }

    private Clocks() {}

    /** Moves both clocks on by millis: what waits for its time is due at the next pump. */
    public static void advance(long millis) {
        advanceLibrary(millis);
        SimulatedDiscord.advanceClock(millis);
    }

    private static native void advanceLibrary(long millis);
}
