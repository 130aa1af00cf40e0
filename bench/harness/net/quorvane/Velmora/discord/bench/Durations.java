package net.quorvane.Velmora.discord.bench;

import java.util.Locale;

/** A time per call in the unit that keeps its figure short: ns below 1 µs, µs below 1 ms, else ms. */
final class Durations {
    private Durations() {}

    static String perCall(double nanos) {
        if (nanos < 1_000) {
            return String.format(Locale.ROOT, "%.1f ns", nanos);
        }
        if (nanos < 1_000_000) {
            return String.format(Locale.ROOT, "%.2f µs", nanos / 1_000);
        }
        return String.format(Locale.ROOT, "%.2f ms", nanos / 1_000_000);
    }
}
