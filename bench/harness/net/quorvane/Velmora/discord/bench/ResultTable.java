package net.quorvane.Velmora.discord.bench;

import java.io.PrintStream;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;

/**
 * The one table make bench prints: a row per comparison, its ratio against
 * its goal; a row without one reads "shown"; the lock's rows hold their
 * 99th-percentile waits against a wait, and their costs against a ratio.
 */
final class ResultTable {
    private static final String[] HEADINGS = {
        "case", "measured", "baseline", "baseline measured", "ratio", "goal", "result"};
    private static final boolean[] RIGHT_ALIGNED = {false, true, false, true, true, true, false};

    private final List<String[]> rows = new ArrayList<>();
    private int goals;
    private int met;
    private int unsettled;

    void add(Comparison comparison, Sampler.Result result) {
        String goal = "-";
        String verdict = "shown";
        if (comparison.goal().isPresent()) {
            boolean goalMet = result.ratio() <= comparison.goal().getAsDouble();
            ++goals;
            met += goalMet ? 1 : 0;
            goal = String.format(Locale.ROOT, "<= %.2f", comparison.goal().getAsDouble());
            verdict = goalMet ? "met" : "not met";
        }
        unsettled += result.settled() ? 0 : 1;
        rows.add(new String[] {
            comparison.name() + (result.settled() ? "" : " *"),
            figure(comparison, result.measuredNanos()),
            comparison.baselineName(),
            figure(comparison, result.baselineNanos()),
            String.format(Locale.ROOT, "%.2f", result.ratio()),
            goal,
            verdict});
    }

    /**
     * A row of the lock's: each side's figure under its statistic, and the
     * library's against its goal, a wait or a ratio, if it has one.
     */
    void addLock(LockWaits.Row row) {
        String goal = "-";
        String verdict = "shown";
        if (row.goalNanos().isPresent() || row.goalRatio().isPresent()) {
            boolean goalMet = row.goalNanos().isPresent()
                    ? row.nanos() <= row.goalNanos().getAsDouble()
                    : row.ratio() <= row.goalRatio().getAsDouble();
            ++goals;
            met += goalMet ? 1 : 0;
            goal = row.goalNanos().isPresent()
                    ? "<= " + Durations.perCall(row.goalNanos().getAsDouble())
                    : String.format(Locale.ROOT, "<= %.2f", row.goalRatio().getAsDouble());
            verdict = goalMet ? "met" : "not met";
        }
        rows.add(new String[] {
            row.name(),
            row.statistic() + " " + Durations.perCall(row.nanos()),
            row.baselineName(),
            row.statistic() + " " + Durations.perCall(row.baselineNanos()),
            String.format(Locale.ROOT, "%.2f", row.ratio()),
            goal,
            verdict});
    }

    void print(PrintStream out) {
        int[] widths = new int[HEADINGS.length];
        for (int column = 0; column < HEADINGS.length; ++column) {
            widths[column] = HEADINGS[column].length();
            for (String[] row : rows) {
                widths[column] = Math.max(widths[column], row[column].length());
            }
        }
        printRow(out, HEADINGS, widths);
        printRow(out, dashes(widths), widths);
        for (String[] row : rows) {
            printRow(out, row, widths);
        }
        out.printf(Locale.ROOT, "%d of %d goals met; %d row(s) shown without a goal.%n", met, goals,
                rows.size() - goals);
        if (unsettled > 0) {
            out.printf(Locale.ROOT, "* %d case(s) still drifting when warm-up reached its cap.%n", unsettled);
        }
    }

    // Time per call, or for a conversion row the megabytes (10^6 bytes) of text a second.
    private static String figure(Comparison comparison, double nanosPerCall) {
        if (comparison.textBytes() == 0) {
            return Durations.perCall(nanosPerCall);
        }
        return String.format(Locale.ROOT, "%.0f MB/s", comparison.textBytes() * 1_000.0 / nanosPerCall);
    }

    private static String[] dashes(int[] widths) {
        String[] cells = new String[widths.length];
        for (int column = 0; column < widths.length; ++column) {
            cells[column] = "-".repeat(widths[column]);
        }
        return cells;
    }

    private static void printRow(PrintStream out, String[] cells, int[] widths) {
        StringBuilder line = new StringBuilder();
        for (int column = 0; column < cells.length; ++column) {
            String padding = " ".repeat(widths[column] - cells[column].length());
            line.append(column == 0 ? "" : "  ");
            line.append(RIGHT_ALIGNED[column] ? padding + cells[column] : cells[column] + padding);
        }
        out.println(line.toString().stripTrailing());
    }
}
