package net.quorvane.Velmora.discord.stress;

import java.util.Random;
import net.quorvane.Velmora.discord.SocialSdkBackend;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord;

/**
 * A lifecycle thread: bursts of starts, stops and sign-ins that overlap
 * those of the other lifecycle threads, each followed by a calm in which the
 * last client can sign in and connect. Starts take every kind of saved
 * token: one Discord issued, the one the game took last, one too short to
 * use, none.
 */
final class LifecycleCaller implements Runnable {
    private static final long MOST_NANOS_BETWEEN_BURST_CALLS = 200_000;
    private static final int MOST_NANOS_OF_CALM = 30_000_000;

    private final StressRun run;
    private final int thread;
    private final Random random;

    LifecycleCaller(StressRun run, int thread, long seed) {
        this.run = run;
        this.thread = thread;
        this.random = new Random(seed);
    }

    @Override
    public void run() {
        try {
            while (run.running()) {
                for (int burst = 1 + random.nextInt(3); burst > 0; --burst) {
                    call();
                    run.counted(thread);
                    pauseNanos((long) (random.nextDouble() * MOST_NANOS_BETWEEN_BURST_CALLS));
                }
                pauseNanos(random.nextInt(MOST_NANOS_OF_CALM + 1));
            }
        } catch (InterruptedException interrupted) {
            Thread.currentThread().interrupt();
        }
    }

    private void call() {
        switch (random.nextInt(3)) {
            case 0 -> start();
            case 1 -> SocialSdkBackend.nativeShutdown();
            default -> SocialSdkBackend.nativeAuthorize();
        }
    }

    private void start() {
        String savedToken = switch (random.nextInt(4)) {
            case 0 -> SimulatedDiscord.mintRefreshToken();
            case 1 -> run.savedToken.get();
            case 2 -> "too short";
            default -> null;
        };
        String launchCommand = random.nextBoolean() ? "velmora://stress" : null;
        if (!SocialSdkBackend.nativeInit(StressRun.APPLICATION_ID, launchCommand, savedToken)) {
            throw new AssertionError("nativeInit refused a valid application id");
        }
    }

    /** Spreads the calls; nothing waits for a result here. */
    private static void pauseNanos(long nanos) throws InterruptedException {
        Thread.sleep(nanos / 1_000_000, (int) (nanos % 1_000_000));
    }
}
