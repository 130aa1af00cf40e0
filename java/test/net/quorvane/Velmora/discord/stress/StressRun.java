package net.quorvane.Velmora.discord.stress;

import java.time.Duration;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicLongArray;
import java.util.concurrent.atomic.AtomicReference;

/** What the threads of the stress share, storm after storm. */
final class StressRun {
    static final long APPLICATION_ID = 1276543210987654321L;

    final Invariants invariants = new Invariants();
    /** The calls each thread made, by the thread's number; the watchdog's measure of progress. */
    final AtomicLongArray calls;
    /** The last refresh token the game took, to start the next client with. */
    final AtomicReference<String> savedToken = new AtomicReference<>();
    private final AtomicBoolean stopping = new AtomicBoolean();
    private volatile CountDownLatch stopped = new CountDownLatch(1);

    StressRun(int threads) {
        calls = new AtomicLongArray(threads);
    }

    /** A new storm: its threads run until stop(). */
    void begin() {
        stopped = new CountDownLatch(1);
        stopping.set(false);
    }

    boolean running() {
        return !stopping.get();
    }

    /** Ends the storm: when it is over, or at once when a thread failed or the watchdog tripped. */
    void stop() {
        stopping.set(true);
        stopped.countDown();
    }

    /** Waits for stop() at most for the given time; true once stopped. */
    boolean stoppedWithin(Duration longest) throws InterruptedException {
        return stopped.await(longest.toNanos(), TimeUnit.NANOSECONDS);
    }

    void counted(int thread) {
        calls.incrementAndGet(thread);
    }

    /** The game keeps a refresh token it took (none when null): once each, and the next start restores with it. */
    boolean keepRefreshToken(String token) {
        if (token == null) {
            return false;
        }
        invariants.refreshToken(token);
        savedToken.set(token);
        return true;
    }

    long totalCalls() {
        long total = 0;
        for (int thread = 0; thread < calls.length(); ++thread) {
            total += calls.get(thread);
        }
        return total;
    }
}
