package net.quorvane.Velmora.discord.stress;

import java.util.Random;
import java.util.concurrent.locks.LockSupport;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord;

/**
 * What the network brings besides completions, from a thread of its own:
 * status changes, join secrets (an empty one now and then) and, rarely, log
 * lines of every severity (each is written once per live client).
 */
final class DiscordDriver implements Runnable {
    private static final long MOST_NANOS_BETWEEN_EVENTS = 200_000;

    private final StressRun run;
    private final int thread;
    private final Random random;

    DiscordDriver(StressRun run, int thread, long seed) {
        this.run = run;
        this.thread = thread;
        this.random = new Random(seed);
    }

    @Override
    public void run() {
        long sequence = 0;
        while (run.running()) {
            int pick = random.nextInt(64);
            if (pick < 24) {
                SimulatedDiscord.queueJoinSecret(new JoinSecretTag(run.generation.get(), ++sequence).text());
            } else if (pick < 28) {
                SimulatedDiscord.queueJoinSecret("");
            } else if (pick < 44) {
                SimulatedDiscord.queueStatus(random.nextInt(7), random.nextInt(4), random.nextInt(100));
            } else if (pick == 44) {
                SimulatedDiscord.emitLog("stress line " + sequence, 1 + random.nextInt(4), false);
            }
            run.counted(thread);
            LockSupport.parkNanos(1 + (long) (random.nextDouble() * MOST_NANOS_BETWEEN_EVENTS));
        }
    }
}
