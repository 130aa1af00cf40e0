package net.quorvane.Velmora.discord.stress;

import java.util.concurrent.atomic.AtomicLong;
import java.util.function.Supplier;

/**
 * Client generations with lifecycle calls on several threads at once: the
 * generation moves on when the first of overlapping nativeInit and
 * nativeShutdown calls begins and when the last of them ends, so an even
 * generation is a stretch in which no lifecycle call runs: one client (or
 * none) stays published and only the game's pump runs. In an odd one a
 * nativeShutdown may run the pump a second time, concurrently, and so deliver
 * one client's secrets out of the SDK's order.
 */
final class LifecycleGenerations {
    private final AtomicLong generation = new AtomicLong();
    private int callsInProgress;  // guarded by this

    static boolean isSteady(long generation) {
        return generation % 2 == 0;
    }

    long current() {
        return generation.get();
    }

    /** Runs call marked as a lifecycle call. */
    <T> T marked(Supplier<T> call) {
        begin();
        try {
            return call.get();
        } finally {
            end();
        }
    }

    private synchronized void begin() {
        if (callsInProgress++ == 0) {
            generation.incrementAndGet();
        }
    }

    private synchronized void end() {
        if (--callsInProgress == 0) {
            generation.incrementAndGet();
        }
    }
}
