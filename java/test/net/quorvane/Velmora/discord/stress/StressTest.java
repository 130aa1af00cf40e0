package net.quorvane.Velmora.discord.stress;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;

import java.time.Duration;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.Queue;
import java.util.concurrent.ConcurrentLinkedQueue;
import net.quorvane.Velmora.discord.SocialSdkBackend;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Test;

/**
 * What a real JVM alone shows of many threads at once: game threads calling
 * every native with random arguments, lifecycle threads starting, stopping
 * and signing in, one thread pumping, and an asynchronous Discord delivering
 * meanwhile, all under -Xcheck:jni, whose reports fail the test. It checks
 * what the JVM can check cheaply: no deadlock (the watchdog), every status
 * line, invite outcome, join secret and friend record one the library can
 * give, no refresh token handed to the game twice, no client ended inside its
 * own callback and no two threads inside the SDK at once, and after each
 * storm the client left standing signs in and connects.
 *
 * <p>The stress in tests/stress checks the rest, under ThreadSanitizer and
 * AddressSanitizer too: the join secrets' order within a client's life, no
 * refresh token Discord issued lost, and the whole road after each storm.
 *
 * <p>A few seconds by default; the system property velmora.stress.seconds (or
 * VELMORA_STRESS_SECONDS) runs it longer.
 */
class StressTest {
    private static final int GAME_THREADS = 16;
    // Then the lifecycle threads, the pump and the Discord driver.
    private static final int LIFECYCLE_THREADS = 3;
    private static final int FIRST_LIFECYCLE = GAME_THREADS;
    private static final int PUMP = GAME_THREADS + LIFECYCLE_THREADS;
    private static final int DRIVER = PUMP + 1;
    private static final int THREADS = DRIVER + 1;
    private static final Duration WATCHDOG_PATIENCE = Duration.ofSeconds(30);
    /** How long every thread runs in one storm, unless one fails first. */
    private static final Duration STORM = Duration.ofMillis(400);

    @AfterEach
    void leaveNoState() {
        SimulatedDiscord.setAsynchronous(false, 0);
        SocialSdkBackend.nativeShutdown();
        SocialSdkBackend.nativeTakeRefreshToken();
        SimulatedDiscord.reset();
    }

    @Test
    void everyNativeFromManyJavaThreadsKeepsItsPromises() throws InterruptedException {
        Duration duration = stressDuration();
        long seed = System.nanoTime();
        SimulatedDiscord.reset();

        StressRun run = new StressRun(THREADS);
        long started = System.nanoTime();
        int storms = 0;
        do {
            storm(run, seed + storms * 1000L);
            ++storms;
        } while (System.nanoTime() - started < duration.toNanos());
        double seconds = (System.nanoTime() - started) / 1e9;

        assertEquals(Map.of(), run.invariants.breaches());
        System.out.printf("stress: %d threads, %d storms, %.1f s, %d calls; %d refresh tokens taken; seed %d%n",
                THREADS, storms, seconds, run.totalCalls(), run.invariants.refreshTokensTaken(), seed);
    }

    /** Every thread for one STORM, then Discord settles and the client left standing signs in. */
    private static void storm(StressRun run, long seed) throws InterruptedException {
        SimulatedDiscord.setAsynchronous(true, 1);
        SimulatedDiscord.setPresenceRateLimit(20, 20);
        run.begin();
        Queue<String> failures = new ConcurrentLinkedQueue<>();
        List<Thread> threads = new ArrayList<>();
        for (int index = 0; index < GAME_THREADS; ++index) {
            threads.add(role("game-" + index, new GamePlayer(run, index, seed + index), run, failures));
        }
        for (int index = FIRST_LIFECYCLE; index < PUMP; ++index) {
            threads.add(role("lifecycle-" + index, new LifecycleCaller(run, index, seed + index), run, failures));
        }
        threads.add(role("pump", () -> {
            while (run.running()) {
                SocialSdkBackend.nativeRunCallbacks();
                run.counted(PUMP);
                Thread.yield();
            }
        }, run, failures));
        threads.add(role("discord-driver", new DiscordDriver(run, DRIVER, seed + 200), run, failures));
        Watchdog watchdog = new Watchdog(run, WATCHDOG_PATIENCE);
        Thread watching = new Thread(watchdog, "watchdog");
        watching.setDaemon(true);

        watching.start();
        threads.forEach(Thread::start);
        run.stoppedWithin(STORM);  // the storm's length; at once when a thread fails or the watchdog trips
        run.stop();
        joinAll(threads);
        watching.join();
        assertNull(watchdog.tripped());
        assertTrue(failures.isEmpty(), () -> "a thread failed: " + failures.peek());

        AfterTheStorm.settle();
        run.keepRefreshToken(SocialSdkBackend.nativeTakeRefreshToken());
        assertEquals(List.of(), List.of(SimulatedDiscord.contractBreaches()),
                "a client ended inside its own callback, or two threads were inside the SDK at once");
        assertTrue(AfterTheStorm.signInAndConnect(run) > 0, "the sign-in after the storm handed the game no refresh token");
        SimulatedDiscord.setPresenceRateLimit(0, 0);
    }

    private static void joinAll(List<Thread> threads) throws InterruptedException {
        for (Thread thread : threads) {
            thread.join(WATCHDOG_PATIENCE.toMillis());
            if (thread.isAlive()) {
                Watchdog.printAllStacks(thread.getName() + " did not stop");
                fail(thread.getName() + " is stuck: a deadlock");
            }
        }
    }

    private static Duration stressDuration() {
        String seconds = System.getProperty("velmora.stress.seconds", System.getenv("VELMORA_STRESS_SECONDS"));
        double chosen = seconds == null ? 0 : Double.parseDouble(seconds);
        return Duration.ofMillis((long) ((chosen > 0 ? chosen : 3) * 1000));
    }

    /** A role's thread; what it throws ends the storm and is kept for the test to report. */
    private static Thread role(String name, Runnable body, StressRun run, Queue<String> failures) {
        Thread thread = new Thread(body, name);
        thread.setDaemon(true);
        thread.setUncaughtExceptionHandler((failed, thrown) -> {
            failures.add(failed.getName() + ": " + thrown);
            run.stop();
        });
        return thread;
    }
}
