package net.quorvane.Velmora.discord;

import static org.junit.jupiter.api.Assertions.assertEquals;

import net.quorvane.Velmora.discord.sim.SimulatedDiscord;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/**
 * The simulator's drop of the network as a Java test scripts it: every
 * duration in milliseconds, and the client's status as the SDK's numbers.
 * Each step is read after the one pump that delivers it, before anything the
 * library does about it can follow.
 */
class SimulatedDropTest {
    private static final long REAL_TIME_MARGIN_MILLIS = 500;

    @AfterEach
    void leaveNoState() {
        Road.leaveNoState();
    }

    @ParameterizedTest(name = "down {0} ms, blip length {1} ms")
    @CsvSource({"5000, 30000, true", "1000, 1001, true", "1001, 1000, false", "60000, 30000, false"})
    void aDropEndsWhenItsMillisecondsSay(long downMillis, long blipMillis, boolean blip) {
        Road.signInInteractively();
        SimulatedDiscord.setBlipLength(blipMillis);
        SimulatedDiscord.networkDownFor(downMillis);
        Road.pump();
        assertEquals(Road.CLIENT_RECONNECTING, SimulatedDiscord.status());

        // The simulator's clock is the steady clock moved on: the margin is
        // room for the real time this JVM takes meanwhile on a busy machine.
        long endsAfter = blip ? downMillis : blipMillis;
        SimulatedDiscord.advanceClock(endsAfter - REAL_TIME_MARGIN_MILLIS);
        Road.pump();
        assertEquals(Road.CLIENT_RECONNECTING, SimulatedDiscord.status());
        SimulatedDiscord.advanceClock(REAL_TIME_MARGIN_MILLIS);
        Road.pump();
        assertEquals(blip ? Road.CLIENT_CONNECTED : Road.CLIENT_DISCONNECTED, SimulatedDiscord.status());
        if (blip) {
            Road.pump();
            assertEquals(Road.CLIENT_READY, SimulatedDiscord.status());
        }
    }
}
