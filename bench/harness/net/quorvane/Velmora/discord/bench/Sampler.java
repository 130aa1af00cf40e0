package net.quorvane.Velmora.discord.bench;

import java.util.Arrays;
import java.util.List;

/**
 * Times each measured operation and its baseline in the same process, batch
 * by batch and in turn, and reports the median time per call of each and the
 * median of the ratios of batches taken side by side.
 */
final class Sampler {
    /** How long a batch runs and how many batches are taken. */
    record Budget(long batchNanos, int samples, int minWarmUpRounds, int maxWarmUpRounds) {
        Budget {
            if (samples < 7) {
                throw new IllegalArgumentException("a median needs at least 7 samples, not " + samples);
            }
        }

        /** Batches long enough that the clock's granularity and a stray pause vanish in them. */
        static Budget timed() {
            return new Budget(20_000_000L, 15, 10, 60);
        }

        /** One call a batch: proves the harness runs, measures nothing. */
        static Budget smoke() {
            return new Budget(0L, 7, 1, 1);
        }
    }

    /**
     * Median nanoseconds per call of each side, and the median ratio of two
     * batches run one after the other: a clock or a neighbour that slows the
     * machine for a while slows both batches of a pair and leaves its ratio.
     * settled is false when warm-up hit its cap first.
     */
    record Result(double measuredNanos, double baselineNanos, double ratio, boolean settled) {}

    // The JIT has settled when the median of the last WINDOW warm-up batches
    // moved less than SETTLED_DRIFT from the median of the WINDOW before them.
    private static final int WINDOW = 5;
    private static final double SETTLED_DRIFT = 0.02;

    private final Budget budget;
    private long consumed;

    Sampler(Budget budget) {
        this.budget = budget;
    }

    /** Everything the timed calls answered, folded together; printed so no result is dead. */
    long consumed() {
        return consumed;
    }

    /**
     * Warms every comparison's two sides before it times any, so the first
     * rows carry neither the JIT's nor the allocator's warm-up; then times
     * each in turn. Results come in the order of the comparisons.
     */
    List<Result> compareAll(List<Comparison> comparisons) {
        List<Pair> pairs = comparisons.stream().map(Pair::new).toList();
        pairs.forEach(Pair::warmUp);
        return pairs.stream().map(Pair::measure).toList();
    }

    private static double median(double[] values) {
        double[] sorted = values.clone();
        Arrays.sort(sorted);
        int middle = sorted.length / 2;
        return sorted.length % 2 == 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
    }

    /** A row's two sides, whose batches always run in turn. */
    private final class Pair {
        private final Batches measured;
        private final Batches baseline;
        private boolean settled;

        Pair(Comparison comparison) {
            measured = new Batches(comparison.measured());
            baseline = new Batches(comparison.baseline());
        }

        void warmUp() {
            for (int round = 1; round <= budget.maxWarmUpRounds() && !settled; ++round) {
                measured.warmUp();
                baseline.warmUp();
                settled = round >= budget.minWarmUpRounds() && measured.settled() && baseline.settled();
            }
        }

        Result measure() {
            // A batch a side, not kept, brings the row's code and data back after the other rows ran.
            measured.nanosPerCall();
            baseline.nanosPerCall();
            double[] measuredNanos = new double[budget.samples()];
            double[] baselineNanos = new double[budget.samples()];
            double[] ratios = new double[budget.samples()];
            for (int sample = 0; sample < budget.samples(); ++sample) {
                // Each side goes first in every other sample, so neither always follows the other.
                if (sample % 2 == 0) {
                    measuredNanos[sample] = measured.nanosPerCall();
                    baselineNanos[sample] = baseline.nanosPerCall();
                } else {
                    baselineNanos[sample] = baseline.nanosPerCall();
                    measuredNanos[sample] = measured.nanosPerCall();
                }
                ratios[sample] = measuredNanos[sample] / baselineNanos[sample];
            }
            return new Result(median(measuredNanos), median(baselineNanos), median(ratios), settled);
        }
    }

    /** One side's batches: their size, fitted to the budget during warm-up, and the warm-up's history. */
    private final class Batches {
        private final Operation operation;
        private final double[] history = new double[budget.maxWarmUpRounds()];
        private int rounds;
        private int calls = 1;

        Batches(Operation operation) {
            this.operation = operation;
        }

        double nanosPerCall() {
            long start = System.nanoTime();
            consumed += operation.run(calls);
            long elapsed = System.nanoTime() - start;
            return (double) elapsed / calls;
        }

        /** One batch, after which the batch size is fitted to what a call now costs. */
        void warmUp() {
            double nanos = nanosPerCall();
            history[rounds++] = nanos;
            long fitted = (long) (budget.batchNanos() / Math.max(nanos, 1.0));
            calls = (int) Math.max(1L, Math.min(fitted, Integer.MAX_VALUE));
        }

        boolean settled() {
            if (rounds < 2 * WINDOW) {
                return false;
            }
            double recent = median(Arrays.copyOfRange(history, rounds - WINDOW, rounds));
            double before = median(Arrays.copyOfRange(history, rounds - 2 * WINDOW, rounds - WINDOW));
            return Math.abs(recent - before) <= SETTLED_DRIFT * before;
        }
    }
}
