package net.quorvane.Velmora.discord.stress;

import java.util.Random;
import java.util.concurrent.BrokenBarrierException;
import net.quorvane.Velmora.discord.SocialSdkBackend;

/**
 * A lifecycle thread. Rounds begin together on every lifecycle thread, each
 * with a burst of starts, stops and sign-ins that overlap those of the other
 * threads, then a calm in which the last client can sign in and connect. The
 * last round is a race of one call each: a start, a stop, a sign-in. Starts
 * take every kind of saved token: one Discord issued, the one the game took
 * last, one too short to use, none.
 */
final class LifecycleCaller implements Runnable {
    private static final long MOST_NANOS_BETWEEN_BURST_CALLS = 200_000;

    private final StressRun run;
    private final int thread;
    private final int lastCall;
    private final Random random;

    /** lastCall picks the call of the last race: 0 a start, 1 a stop, 2 a sign-in. */
    LifecycleCaller(StressRun run, int thread, int lastCall, long seed) {
        this.run = run;
        this.thread = thread;
        this.lastCall = lastCall;
        this.random = new Random(seed);
    }

    @Override
    public void run() {
        try {
            while (beginRound()) {
                for (int burst = 1 + random.nextInt(3); burst > 0; --burst) {
                    call(random.nextInt(3));
                    run.counted(thread);
                    pauseNanos((long) (random.nextDouble() * MOST_NANOS_BETWEEN_BURST_CALLS));
                }
                pauseNanos(random.nextInt(30_000_001));
            }
            call(lastCall);
            run.counted(thread);
        } catch (BrokenBarrierException | InterruptedException anotherFailed) {
            run.stopping.set(true);
        } catch (RuntimeException | Error failed) {
            run.rounds.reset();  // the other lifecycle threads leave their wait
            throw failed;
        }
    }

    private void call(int which) {
        switch (which) {
            case 0 -> start();
            case 1 -> stop();
            default -> SocialSdkBackend.nativeAuthorize();
        }
    }

    /** False when the round begun is the last race. */
    private boolean beginRound() throws BrokenBarrierException, InterruptedException {
        run.rounds.await();
        return !run.lastRound();
    }

    private void start() {
        String savedToken = switch (random.nextInt(4)) {
            case 0 -> run.mintRefreshToken();
            case 1 -> run.savedToken.get();
            case 2 -> "too short";
            default -> null;
        };
        String launchCommand = random.nextBoolean() ? "velmora://stress" : null;
        if (!run.generations.marked(
                () -> SocialSdkBackend.nativeInit(StressRun.APPLICATION_ID, launchCommand, savedToken))) {
            throw new AssertionError("nativeInit refused a valid application id");
        }
    }

    private void stop() {
        run.generations.marked(() -> {
            SocialSdkBackend.nativeShutdown();
            return null;
        });
    }

    private static void pauseNanos(long nanos) throws InterruptedException {
        Thread.sleep(nanos / 1_000_000, (int) (nanos % 1_000_000));
    }
}
