package net.quorvane.Velmora.discord.bench;

import java.io.PrintStream;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;

/** The one table make bench prints: a row per comparison, its ratio against its goal. */
final class ResultTable {
    private static final String[] HEADINGS = {
        "case", "measured per call", "baseline", "baseline per call", "ratio", "goal", "result"};
    private static final boolean[] RIGHT_ALIGNED = {false, true, false, true, true, true, false};

    private final List<String[]> rows = new ArrayList<>();
    private int met;
    private int unsettled;

    void add(Comparison comparison, Sampler.Result result) {
        boolean goalMet = result.ratio() <= comparison.goal();
        met += goalMet ? 1 : 0;
        unsettled += result.settled() ? 0 : 1;
        rows.add(new String[] {
            comparison.name() + (result.settled() ? "" : " *"),
            Durations.perCall(result.measuredNanos()),
            comparison.baselineName(),
            Durations.perCall(result.baselineNanos()),
            String.format(Locale.ROOT, "%.2f", result.ratio()),
            String.format(Locale.ROOT, "<= %.2f", comparison.goal()),
            goalMet ? "met" : "not met"});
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
        out.printf(Locale.ROOT, "%d of %d goals met.%n", met, rows.size());
        if (unsettled > 0) {
            out.printf(Locale.ROOT, "* %d case(s) still drifting when warm-up reached its cap.%n", unsettled);
        }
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
