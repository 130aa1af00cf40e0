package net.quorvane.Velmora.discord.stress;

import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicLong;
import java.util.concurrent.atomic.AtomicLongArray;
import java.util.concurrent.atomic.AtomicReference;

/** What the threads of one stress run share. */
final class StressRun {
    static final long APPLICATION_ID = 1276543210987654321L;

    final Invariants invariants;
    final AtomicBoolean stopping = new AtomicBoolean();
    /** The calls each thread made, by the thread's number; the watchdog's measure of progress. */
    final AtomicLongArray calls;
    /** See {@link JoinSecretTag}. */
    final AtomicLong generation = new AtomicLong();
    final AtomicLong joinSecretsPolled = new AtomicLong();
    /** The last refresh token the game took, to start the next client with. */
    final AtomicReference<String> savedToken = new AtomicReference<>();

    StressRun(int gameThreads, int threads) {
        invariants = new Invariants(gameThreads);
        calls = new AtomicLongArray(threads);
    }

    boolean running() {
        return !stopping.get();
    }

    void counted(int thread) {
        calls.incrementAndGet(thread);
    }

    long totalCalls() {
        long total = 0;
        for (int thread = 0; thread < calls.length(); ++thread) {
            total += calls.get(thread);
        }
        return total;
    }
}
