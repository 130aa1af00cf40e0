package net.quorvane.Velmora.discord.bench;

import java.util.OptionalDouble;

/**
 * One row of the table: what is measured, the baseline it is divided by, and
 * the ratio it must stay under, if any. A row without a goal is shown for
 * information; one that converts textBytes bytes a call shows throughput.
 */
record Comparison(String name, Operation measured, String baselineName, Operation baseline, OptionalDouble goal,
        int textBytes) {
    static Comparison withGoal(String name, Operation measured, String baselineName, Operation baseline,
            double goal) {
        return new Comparison(name, measured, baselineName, baseline, OptionalDouble.of(goal), 0);
    }

    static Comparison shown(String name, Operation measured, String baselineName, Operation baseline) {
        return new Comparison(name, measured, baselineName, baseline, OptionalDouble.empty(), 0);
    }

    static Comparison throughput(String name, Operation measured, String baselineName, Operation baseline,
            int textBytes) {
        return new Comparison(name, measured, baselineName, baseline, OptionalDouble.empty(), textBytes);
    }
}
