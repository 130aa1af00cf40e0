package net.quorvane.Velmora.discord.bench;

/** One row of the table: what is measured, the baseline it is divided by, and the ratio it must stay under. */
record Comparison(String name, Operation measured, String baselineName, Operation baseline, double goal) {}
