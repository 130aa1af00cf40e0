package net.quorvane.Velmora.discord.stress;

import java.lang.management.ManagementFactory;
import java.lang.management.ThreadInfo;
import java.lang.management.ThreadMXBean;
import java.time.Duration;
import java.util.Arrays;
import java.util.Map;

/**
 * Tells a deadlock: Java threads the JVM finds deadlocked, or a thread that
 * makes no progress for a while (threads stuck on the library's own locks sit
 * in native code, where the JVM sees no deadlock). It looks between waits
 * for the storm's end, which wakes it at once; when it trips it prints every
 * thread's stack and stops the storm.
 */
final class Watchdog implements Runnable {
    private static final Duration LOOK_EVERY = Duration.ofMillis(200);

    private final StressRun run;
    private final Duration patience;
    private volatile String tripped;

    Watchdog(StressRun run, Duration patience) {
        this.run = run;
        this.patience = patience;
    }

    /** Why it tripped, or null. */
    String tripped() {
        return tripped;
    }

    @Override
    public void run() {
        ThreadMXBean threads = ManagementFactory.getThreadMXBean();
        int watched = run.calls.length();
        long[] seen = new long[watched];
        long[] lastProgress = new long[watched];
        Arrays.fill(lastProgress, System.nanoTime());
        try {
            while (!run.stoppedWithin(LOOK_EVERY)) {
                long[] deadlocked = threads.findDeadlockedThreads();
                if (deadlocked != null) {
                    trip("the JVM found " + deadlocked.length + " threads deadlocked");
                }
                long now = System.nanoTime();
                for (int thread = 0; thread < watched; ++thread) {
                    long calls = run.calls.get(thread);
                    if (calls != seen[thread]) {
                        seen[thread] = calls;
                        lastProgress[thread] = now;
                    } else if (now - lastProgress[thread] > patience.toNanos()) {
                        trip("thread " + thread + " made no progress for " + patience.toSeconds() + " s after "
                                + calls + " calls");
                    }
                }
            }
        } catch (InterruptedException interrupted) {
            Thread.currentThread().interrupt();
        }
    }

    /** Prints every thread's stack, with the locks each holds and waits for. */
    static void printAllStacks(String why) {
        System.out.println("watchdog: " + why + "; every thread's stack follows");
        Map<Thread, StackTraceElement[]> stacks = Thread.getAllStackTraces();
        for (ThreadInfo info : ManagementFactory.getThreadMXBean().dumpAllThreads(true, true)) {
            System.out.print(info);
        }
        for (Map.Entry<Thread, StackTraceElement[]> entry : stacks.entrySet()) {
            System.out.println("\"" + entry.getKey().getName() + "\" " + entry.getKey().getState());
            for (StackTraceElement frame : entry.getValue()) {
                System.out.println("    at " + frame);
            }
        }
        System.out.flush();
    }

    private void trip(String why) {
        tripped = why;
        printAllStacks(why);
        run.stop();
    }
}
