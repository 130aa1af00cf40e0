package net.quorvane.Velmora.discord.bench;

/**
 * A timed operation: runs its call the given number of times, in a loop of
 * its own so each loop is compiled for exactly one call, and answers a value
 * folded from every result so that none of them can be dropped.
 */
@FunctionalInterface
interface Operation {
    long run(int times);
}
