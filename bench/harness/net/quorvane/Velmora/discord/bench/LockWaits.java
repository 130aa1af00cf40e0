package net.quorvane.Velmora.discord.bench;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.OptionalDouble;

/**
 * How long a thread waits for the lock the library enters the SDK under, and
 * what a lock and unlock cost when many threads want it, the platform's mutex
 * beside it in the same run: a waiter asleep while another thread holds the
 * lock through a long pump, a frame thread that comes by while another thread
 * pumps in a tight loop, a frame thread that takes the lock again while the
 * thread woken for it waits for a busy processor, and threads on two
 * processors taking it in a loop. A wait's goal is a wait; a cost's goal is a
 * ratio to the platform's mutex.
 */
final class LockWaits {
    static {
        System.loadLibrary("velmora_bench");
    }

    /**
     * One row: the statistic shown ("p99" of waits, "per lock" of costs), each
     * side's figure, the library's to the baseline's, and the goal for the
     * library's: a wait it stays within, or a ratio it stays under; neither
     * when only shown.
     */
    record Row(String name, String statistic, double nanos, String baselineName, double baselineNanos, double ratio,
            OptionalDouble goalNanos, OptionalDouble goalRatio) {
        static Row wait(String name, long[] nanos, long[] baselineNanos, OptionalDouble goalNanos) {
            double p99 = p99(nanos);
            double baselineP99 = p99(baselineNanos);
            return new Row(name, "p99", p99, PLATFORM_MUTEX, baselineP99, p99 / baselineP99, goalNanos,
                    OptionalDouble.empty());
        }
    }

    // A pump with little to deliver, and one that keeps a waiter long enough to sleep.
    private static final long SHORT_PUMP_MICROS = 50;
    private static final long LONG_PUMP_MICROS = 1_000;
    private static final long TIGHT_PUMP_MICROS = 20;
    private static final double HAND_OFF_GOAL_NANOS = 50_000;
    private static final double BESIDE_RETAKER_GOAL_NANOS = 1_000_000;
    // The frame thread's wait for a lock nobody holds: of the order of taking it.
    private static final double FRAME_WAIT_GOAL_NANOS = 100_000;
    private static final double PER_LOCK_GOAL = 1.25;
    private static final int[] CONTENDING_THREADS = {4, 8, 16};
    private static final long CONTENDED_RUN_MILLIS = 100;
    // Runs of each side taken in turn, as the Sampler takes batches: the median of each, and of their ratios.
    private static final int CONTENDED_RUNS = 7;
    private static final int TRIALS = 200;
    // The platform's mutex lets a re-taker keep a waiter out for up to seconds.
    private static final int BASELINE_RETAKER_TRIALS = 50;
    // Each trial waits for the loader to run once; at nice 19 that takes a busy processor's while.
    private static final int LOW_PRIORITY_TRIALS = 20;
    private static final int SMOKE_TRIALS = 3;
    private static final String PLATFORM_MUTEX = "std::mutex";

    private LockWaits() {}

    static List<Row> measure(boolean smoke) {
        int trials = smoke ? SMOKE_TRIALS : TRIALS;
        int baselineRetakerTrials = smoke ? SMOKE_TRIALS : BASELINE_RETAKER_TRIALS;
        int lowPriorityTrials = smoke ? SMOKE_TRIALS : LOW_PRIORITY_TRIALS;
        List<Row> rows = new ArrayList<>();
        rows.add(Row.wait("SDK lock: a waiter's delay past a 50 µs hold's release",
                handOffNanos(true, trials, SHORT_PUMP_MICROS), handOffNanos(false, trials, SHORT_PUMP_MICROS),
                OptionalDouble.of(HAND_OFF_GOAL_NANOS)));
        // Asleep by then, the waiter is woken by the platform like std::mutex's: shown beside it.
        rows.add(Row.wait("SDK lock: a sleeping waiter's delay past a 1 ms hold's release",
                handOffNanos(true, trials, LONG_PUMP_MICROS), handOffNanos(false, trials, LONG_PUMP_MICROS),
                OptionalDouble.empty()));
        rows.add(Row.wait("SDK lock: a waiter's wait beside a tight re-taker holding 20 µs",
                besideRetakerNanos(true, trials, TIGHT_PUMP_MICROS),
                besideRetakerNanos(false, baselineRetakerTrials, TIGHT_PUMP_MICROS),
                OptionalDouble.of(BESIDE_RETAKER_GOAL_NANOS)));
        rows.add(Row.wait("SDK lock: the frame thread's wait for the free lock, next in line a preempted thread",
                frameWaitNanos(true, trials, false), frameWaitNanos(false, trials, false),
                OptionalDouble.of(FRAME_WAIT_GOAL_NANOS)));
        rows.add(Row.wait("SDK lock: the same, next in line a preempted nice 19 thread",
                frameWaitNanos(true, lowPriorityTrials, true), frameWaitNanos(false, lowPriorityTrials, true),
                OptionalDouble.of(FRAME_WAIT_GOAL_NANOS)));
        for (int threads : CONTENDING_THREADS) {
            rows.add(perLock(threads, smoke));
        }
        return rows;
    }

    /** The median cost of each side over runs taken in turn, and the median of the runs' ratios. */
    private static Row perLock(int threads, boolean smoke) {
        int runs = smoke ? 1 : CONTENDED_RUNS;
        long millis = smoke ? 1 : CONTENDED_RUN_MILLIS;
        double[] sdk = new double[runs];
        double[] platform = new double[runs];
        double[] ratios = new double[runs];
        for (int run = 0; run < runs; ++run) {
            sdk[run] = nanosPerLock(true, threads, millis);
            platform[run] = nanosPerLock(false, threads, millis);
            ratios[run] = sdk[run] / platform[run];
        }
        return new Row("SDK lock: a lock and unlock, " + threads + " threads on 2 pinned processors", "per lock",
                median(sdk), PLATFORM_MUTEX, median(platform), median(ratios), OptionalDouble.empty(),
                OptionalDouble.of(PER_LOCK_GOAL));
    }

    private static double p99(long[] nanos) {
        long[] sorted = nanos.clone();
        Arrays.sort(sorted);
        int index = (int) Math.ceil(0.99 * sorted.length) - 1;
        return sorted[Math.max(index, 0)];
    }

    private static double median(double[] values) {
        double[] sorted = values.clone();
        Arrays.sort(sorted);
        return sorted[sorted.length / 2];
    }

    /** A waiter's delay past the release of a hold of holdMicros, one per trial. */
    private static native long[] handOffNanos(boolean sdkLock, int trials, long holdMicros);

    /** A waiter's wait beside a thread that re-takes the lock at once, holding it holdMicros; one per trial. */
    private static native long[] besideRetakerNanos(boolean sdkLock, int trials, long holdMicros);

    /** The frame thread's wait to take again the lock it let go, the loader woken for it not yet run; per trial. */
    private static native long[] frameWaitNanos(boolean sdkLock, int trials, boolean lowPriorityLoader);

    /** Nanoseconds per lock and unlock, threads threads on two processors taking it in a loop for millis. */
    private static native double nanosPerLock(boolean sdkLock, int threads, long millis);
}
