package net.quorvane.Velmora.discord.stress;

import java.util.Random;
import net.quorvane.Velmora.discord.SocialSdkBackend;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord;

/**
 * Starts clients with every kind of saved token (one Discord issued, the one
 * the game took last, one too short to use, none) and stops most of them,
 * marking the client generations around each call.
 */
final class ClientCycler implements Runnable {
    private final StressRun run;
    private final int thread;
    private final Random random;

    ClientCycler(StressRun run, int thread, long seed) {
        this.run = run;
        this.thread = thread;
        this.random = new Random(seed);
    }

    @Override
    public void run() {
        while (run.running()) {
            String savedToken = switch (random.nextInt(4)) {
                case 0 -> SimulatedDiscord.mintRefreshToken();
                case 1 -> run.savedToken.get();
                case 2 -> "too short";
                default -> null;
            };
            String launchCommand = random.nextBoolean() ? "velmora://stress" : null;
            run.generation.incrementAndGet();
            boolean started = SocialSdkBackend.nativeInit(StressRun.APPLICATION_ID, launchCommand, savedToken);
            run.generation.incrementAndGet();
            run.counted(thread);
            if (!started) {
                throw new AssertionError("nativeInit refused a valid application id");
            }
            pause(20);
            if (random.nextInt(3) != 0) {
                run.generation.incrementAndGet();
                SocialSdkBackend.nativeShutdown();
                run.generation.incrementAndGet();
                run.counted(thread);
                pause(2);
            }
        }
    }

    private void pause(int longestMillis) {
        try {
            Thread.sleep(random.nextInt(longestMillis + 1));
        } catch (InterruptedException interrupted) {
            Thread.currentThread().interrupt();
            run.stopping.set(true);
        }
    }
}
