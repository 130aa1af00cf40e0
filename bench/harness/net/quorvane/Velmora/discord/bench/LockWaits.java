package net.quorvane.Velmora.discord.bench;

import java.util.Arrays;
import java.util.List;
import java.util.OptionalDouble;

/**
 * How long a thread waits for the lock the library enters the SDK under, the
 * platform's mutex beside it in the same run: a waiter asleep while another
 * thread holds the lock through a long pump, and a frame thread that comes by
 * while another thread pumps in a tight loop. Each row's goal is a wait.
 */
final class LockWaits {
    static {
        System.loadLibrary("velmora_bench");
    }

    /** One row: the 99th percentile of each side's waits, and the goal for the library's, if any. */
    record Row(String name, double p99Nanos, String baselineName, double baselineP99Nanos, OptionalDouble goalNanos) {}

    // A pump with little to deliver, and one that keeps a waiter long enough to sleep.
    private static final long SHORT_PUMP_MICROS = 50;
    private static final long LONG_PUMP_MICROS = 1_000;
    private static final long TIGHT_PUMP_MICROS = 20;
    private static final double HAND_OFF_GOAL_NANOS = 50_000;
    private static final double BESIDE_RETAKER_GOAL_NANOS = 1_000_000;
    private static final int TRIALS = 200;
    // The platform's mutex lets a re-taker keep a waiter out for up to seconds.
    private static final int BASELINE_RETAKER_TRIALS = 50;
    private static final int SMOKE_TRIALS = 3;
    private static final String PLATFORM_MUTEX = "std::mutex";

    private LockWaits() {}

    static List<Row> measure(boolean smoke) {
        int trials = smoke ? SMOKE_TRIALS : TRIALS;
        int baselineRetakerTrials = smoke ? SMOKE_TRIALS : BASELINE_RETAKER_TRIALS;
        return List.of(
                new Row("SDK lock: a waiter's delay past a 50 µs hold's release",
                        p99(handOffNanos(true, trials, SHORT_PUMP_MICROS)), PLATFORM_MUTEX,
                        p99(handOffNanos(false, trials, SHORT_PUMP_MICROS)), OptionalDouble.of(HAND_OFF_GOAL_NANOS)),
                // Asleep by then, the waiter is woken by the platform like std::mutex's: shown beside it.
                new Row("SDK lock: a sleeping waiter's delay past a 1 ms hold's release",
                        p99(handOffNanos(true, trials, LONG_PUMP_MICROS)), PLATFORM_MUTEX,
                        p99(handOffNanos(false, trials, LONG_PUMP_MICROS)), OptionalDouble.empty()),
                new Row("SDK lock: a waiter's wait beside a tight re-taker holding 20 µs",
                        p99(besideRetakerNanos(true, trials, TIGHT_PUMP_MICROS)), PLATFORM_MUTEX,
                        p99(besideRetakerNanos(false, baselineRetakerTrials, TIGHT_PUMP_MICROS)),
                        OptionalDouble.of(BESIDE_RETAKER_GOAL_NANOS)));
    }

    private static double p99(long[] nanos) {
        long[] sorted = nanos.clone();
        Arrays.sort(sorted);
        int index = (int) Math.ceil(0.99 * sorted.length) - 1;
        return sorted[Math.max(index, 0)];
    }

    /** A waiter's delay past the release of a hold of holdMicros, one per trial. */
    private static native long[] handOffNanos(boolean sdkLock, int trials, long holdMicros);

    /** A waiter's wait beside a thread that re-takes the lock at once, holding it holdMicros; one per trial. */
    private static native long[] besideRetakerNanos(boolean sdkLock, int trials, long holdMicros);
}
