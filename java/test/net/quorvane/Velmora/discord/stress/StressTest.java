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
 * Every native from many game threads at once, several threads starting,
 * stopping and signing in at once, one pumping, and an asynchronous Discord
 * that delivers status changes, tokens, invite outcomes, join secrets and log
 * lines from threads of its own, and fails as Discord does (rate limits, an
 * authorization nobody answers). Nothing deadlocks (the watchdog), every
 * answer the game polls keeps its promise, and after each storm the client
 * left published walks the whole road (a second click gets past a sign-in
 * the player abandoned), Discord ends up showing the presence the game asked
 * for last, no refresh token Discord issued is lost, no client ended inside
 * its own callback and no two threads were inside the SDK at once.
 *
 * <p>The pump runs on one thread, as a game runs it; nativeShutdown's own run
 * of the pump is the only other one. A few seconds by default; the system
 * property velmora.stress.seconds (or VELMORA_STRESS_SECONDS) runs it longer.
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
    /** Each storm ends with the lifecycle threads' last race and the road after it. */
    private static final Duration STORM = Duration.ofMillis(400);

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

        StressRun run = new StressRun(GAME_THREADS, LIFECYCLE_THREADS, THREADS);
        long started = System.nanoTime();
        int storms = 0;
        do {
            storm(run, seed + storms * 1000L);
            ++storms;
        } while (System.nanoTime() - started < duration.toNanos());
        double seconds = (System.nanoTime() - started) / 1e9;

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

        System.out.printf("stress: %d threads, %d storms, %.1f s, %d calls; %d refresh tokens taken, %d join secrets"
                + " polled (%d checked for order); seed %d%n", THREADS, storms, seconds, run.totalCalls(),
                tokens.size(), run.joinSecretsPolled.get(), run.invariants.joinSecretsOrdered(), seed);
    }

    /** Every thread for about one STORM, the lifecycle threads' last race, then the checks on what it left. */
    private static void storm(StressRun run, long seed) throws InterruptedException {
        SimulatedDiscord.setAsynchronous(true, 1);
        SimulatedDiscord.setPresenceRateLimit(20, 20);
        run.stopping.set(false);
        run.lifecycleStopping.set(false);
        Queue<String> failures = new ConcurrentLinkedQueue<>();
        List<Thread> lifecycle = new ArrayList<>();
        for (int index = FIRST_LIFECYCLE; index < PUMP; ++index) {
            int lastCall = (index - FIRST_LIFECYCLE) % 3;
            lifecycle.add(role("lifecycle-" + index, new LifecycleCaller(run, index, lastCall, seed + index), run,
                    failures));
        }
        List<Thread> others = new ArrayList<>();
        for (int index = 0; index < GAME_THREADS; ++index) {
            others.add(role("game-" + index, new GamePlayer(run, index, seed + index), run, failures));
        }
        others.add(role("pump", () -> {
            while (run.running()) {
                SocialSdkBackend.nativeRunCallbacks();
                run.counted(PUMP);
                Thread.yield();
            }
        }, run, failures));
        others.add(role("discord-driver", new DiscordDriver(run, DRIVER, seed + 200), run, failures));
        Watchdog watchdog = new Watchdog(run, WATCHDOG_PATIENCE);
        Thread watching = new Thread(watchdog, "watchdog");
        watching.setDaemon(true);

        watching.start();
        others.forEach(Thread::start);
        lifecycle.forEach(Thread::start);
        long deadline = System.nanoTime() + STORM.toNanos();
        while (run.running() && System.nanoTime() < deadline) {
            Thread.sleep(20);
        }
        run.lifecycleStopping.set(true);
        joinAll(lifecycle);
        run.stopping.set(true);
        joinAll(others);
        watching.interrupt();
        watching.join();
        assertNull(watchdog.tripped());
        assertTrue(failures.isEmpty(), () -> "a thread failed: " + failures.peek());

        SimulatedDiscord.setAsynchronous(false, 0);
        RoadAfterStorm.settle();
        takeRefreshToken(run);
        List<String> issued = RefreshLedger.issuedRefreshTokens(SimulatedDiscord.issuedSecrets(), run.minted(),
                SimulatedDiscord.journal("UpdateToken"));
        assertEquals(0, RefreshLedger.lostRefreshTokens(issued, run.invariants.refreshTokensTaken()),
                "refresh tokens Discord issued that never reached the game, none newer either");
        assertEquals(List.of(), List.of(SimulatedDiscord.contractBreaches()),
                "a client ended inside its own callback, or two threads were inside the SDK at once");
        run.generations.marked(() -> {
            RoadAfterStorm.walk(StressRun.APPLICATION_ID);
            return null;
        });
        takeRefreshToken(run);  // the road's sign-in issued one
        RoadAfterStorm.showTheLastPresence();
        SimulatedDiscord.setPresenceRateLimit(0, 0);
    }

    private static void takeRefreshToken(StressRun run) {
        String token = SocialSdkBackend.nativeTakeRefreshToken();
        if (token != null) {
            run.invariants.refreshToken(token);
            run.savedToken.set(token);
        }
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
            run.stopping.set(true);
        });
        return thread;
    }
}
