package net.quorvane.Velmora.discord.stress;

import java.util.HashSet;
import java.util.Set;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.CyclicBarrier;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicLong;
import java.util.concurrent.atomic.AtomicLongArray;
import java.util.concurrent.atomic.AtomicReference;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord;

/** What the threads of the stress runs share, storm after storm. */
final class StressRun {
    static final long APPLICATION_ID = 1276543210987654321L;

    final Invariants invariants;
    /** Ends a storm's game threads, pump and driver; also set when a thread fails. */
    final AtomicBoolean stopping = new AtomicBoolean();
    /** Ends a storm's lifecycle threads, after one last race. */
    final AtomicBoolean lifecycleStopping = new AtomicBoolean();
    /** The calls each thread made, by the thread's number; the watchdog's measure of progress. */
    final AtomicLongArray calls;
    final LifecycleGenerations generations = new LifecycleGenerations();
    final AtomicLong joinSecretsPolled = new AtomicLong();
    /** The driver's count of the join secrets it queued, across storms. */
    final AtomicLong joinSequence = new AtomicLong();
    /** The last refresh token the game took, to start the next client with. */
    final AtomicReference<String> savedToken = new AtomicReference<>();
    /** The rounds the lifecycle threads begin together; see {@link LifecycleCaller}. */
    final CyclicBarrier rounds;
    private final Set<String> minted = ConcurrentHashMap.newKeySet();
    private volatile boolean lastRound;

    StressRun(int gameThreads, int lifecycleThreads, int threads) {
        invariants = new Invariants(gameThreads);
        calls = new AtomicLongArray(threads);
        rounds = new CyclicBarrier(lifecycleThreads, () -> lastRound = lifecycleStopping.get() || stopping.get());
    }

    boolean running() {
        return !stopping.get();
    }

    /** Whether the round the lifecycle threads just began is the last race; decided as it began. */
    boolean lastRound() {
        return lastRound;
    }

    void counted(int thread) {
        calls.incrementAndGet(thread);
    }

    /** A refresh token as if saved by an earlier run, remembered as not issued in this one. */
    String mintRefreshToken() {
        String token = SimulatedDiscord.mintRefreshToken();
        minted.add(token);
        return token;
    }

    Set<String> minted() {
        return new HashSet<>(minted);
    }

    long totalCalls() {
        long total = 0;
        for (int thread = 0; thread < calls.length(); ++thread) {
            total += calls.get(thread);
        }
        return total;
    }
}
