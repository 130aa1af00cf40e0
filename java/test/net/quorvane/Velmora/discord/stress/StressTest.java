package net.quorvane.Velmora.discord.stress;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;

import java.time.Duration;
import java.util.ArrayList;
import java.util.HashSet;
import java.util.List;
import java.util.Map;
import java.util.Queue;
import java.util.Set;
import java.util.concurrent.ConcurrentLinkedQueue;
import net.quorvane.Velmora.discord.SocialSdkBackend;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Test;

/**
 * Every native from many game threads at once, one thread cycling the client,
 * one pumping, and an asynchronous Discord that delivers status changes,
 * tokens, invite outcomes, join secrets and log lines from threads of its
 * own. Nothing deadlocks (the watchdog), and every answer the game polls
 * keeps its promise.
 *
 * <p>The pump runs on one thread, as a game runs it; nativeShutdown's own run
 * of the pump is the only other one. A few seconds by default; the system
 * property velmora.stress.seconds (or VELMORA_STRESS_SECONDS) runs it longer.
 */
class StressTest {
    private static final int GAME_THREADS = 16;
    // Then the client cycler, the pump and the Discord driver.
    private static final int CYCLER = GAME_THREADS;
    private static final int PUMP = GAME_THREADS + 1;
    private static final int DRIVER = GAME_THREADS + 2;
    private static final int THREADS = GAME_THREADS + 3;
    private static final Duration WATCHDOG_PATIENCE = Duration.ofSeconds(30);

    @AfterEach
    void leaveNoState() {
        SimulatedDiscord.setAsynchronous(false, 0);
        SocialSdkBackend.nativeShutdown();
        SocialSdkBackend.nativeTakeRefreshToken();
        SimulatedDiscord.reset();
    }

    @Test
    void everyNativeFromManyThreadsKeepsEveryPromise() throws InterruptedException {
        Duration duration = stressDuration();
        long seed = System.nanoTime();
        SimulatedDiscord.reset();
        SimulatedDiscord.setAsynchronous(true, 1);

        StressRun run = new StressRun(GAME_THREADS, THREADS);
        Queue<String> failures = new ConcurrentLinkedQueue<>();
        List<Thread> roles = new ArrayList<>();
        for (int index = 0; index < GAME_THREADS; ++index) {
            roles.add(role("game-" + index, new GamePlayer(run, index, seed + index), run, failures));
        }
        roles.add(role("client-cycler", new ClientCycler(run, CYCLER, seed + 100), run, failures));
        roles.add(role("pump", () -> {
            while (run.running()) {
                SocialSdkBackend.nativeRunCallbacks();
                run.counted(PUMP);
                Thread.yield();
            }
        }, run, failures));
        roles.add(role("discord-driver", new DiscordDriver(run, DRIVER, seed + 200), run, failures));
        Watchdog watchdog = new Watchdog(run, WATCHDOG_PATIENCE);
        Thread watching = new Thread(watchdog, "watchdog");
        watching.setDaemon(true);

        long started = System.nanoTime();
        watching.start();
        roles.forEach(Thread::start);
        long deadline = started + duration.toNanos();
        while (run.running() && System.nanoTime() < deadline) {
            Thread.sleep(50);
        }
        run.stopping.set(true);
        for (Thread thread : roles) {
            thread.join(WATCHDOG_PATIENCE.toMillis());
            if (thread.isAlive()) {
                Watchdog.printAllStacks(thread.getName() + " did not stop");
                fail(thread.getName() + " is stuck: a deadlock");
            }
        }
        double seconds = (System.nanoTime() - started) / 1e9;
        watching.interrupt();
        watching.join();

        assertNull(watchdog.tripped());
        assertTrue(failures.isEmpty(), () -> "a thread failed: " + failures.peek());
        Map<String, Long> breaches = run.invariants.breaches();
        assertEquals(Map.of(), breaches);

        Set<String> issued = new HashSet<>(SimulatedDiscord.issuedSecrets());
        Set<String> tokens = run.invariants.refreshTokensTaken();
        assertTrue(issued.containsAll(tokens), "a refresh token Discord never issued");
        for (String line : run.invariants.statusLinesSeen()) {
            assertFalse(issued.stream().anyMatch(secret -> !secret.isEmpty() && line.contains(secret)),
                    "a secret in the status line");
        }
        // The run reached what it is meant to race.
        assertFalse(tokens.isEmpty(), "no refresh token was taken");
        assertTrue(run.invariants.joinSecretsOrdered() > 0, "no join secret was checked for order");

        System.out.printf("stress: %d threads, %.1f s, %d calls; %d refresh tokens taken, %d join secrets polled"
                + " (%d checked for order); seed %d%n", roles.size(), seconds, run.totalCalls(), tokens.size(),
                run.joinSecretsPolled.get(), run.invariants.joinSecretsOrdered(), seed);
    }

    private static Duration stressDuration() {
        String seconds = System.getProperty("velmora.stress.seconds", System.getenv("VELMORA_STRESS_SECONDS"));
        double chosen = seconds == null ? 0 : Double.parseDouble(seconds);
        return Duration.ofMillis((long) ((chosen > 0 ? chosen : 3) * 1000));
    }

    /** A role's thread; what it throws ends the run and is kept for the test to report. */
    private static Thread role(String name, Runnable body, StressRun run, Queue<String> failures) {
        Thread thread = new Thread(body, name);
        thread.setDaemon(true);
        thread.setUncaughtExceptionHandler((failed, thrown) -> {
            failures.add(failed.getName() + ": " + thrown);
            run.stopping.set(true);
        });
        return thread;
    }
}
