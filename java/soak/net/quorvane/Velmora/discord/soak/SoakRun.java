package net.quorvane.Velmora.discord.soak;

import java.util.ArrayList;
import java.util.List;
import net.quorvane.Velmora.discord.SocialSdkBackend;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord;

/**
 * Many thousands of start-and-stop cycles with traffic in one JVM: after a
 * warm-up, the process's resident memory must not grow beyond noise. It is
 * measured at the end of each window of cycles and every figure is printed.
 *
 * <p>Settings (system property, else environment variable): the number of
 * cycles, velmora.soak.cycles or VELMORA_SOAK_CYCLES (default 100000); the
 * growth allowed after the warm-up in kB, velmora.soak.allowedGrowthKb or
 * VELMORA_SOAK_ALLOWED_GROWTH_KB (default 4096). The JVM should run with a
 * fixed, pre-touched heap (-Xms = -Xmx, -XX:+AlwaysPreTouch), so that the
 * Java heap adds no growth of its own.
 */
public final class SoakRun {
    private static final int WINDOWS = 10;
    /** The first fifth of the cycles warm the JIT, the allocator and the simulator up. */
    private static final int WARM_UP_PARTS = 5;
    /** The simulator journals every call; starting it afresh keeps its memory bounded. */
    private static final int CYCLES_PER_SIMULATOR_SESSION = 100;

    private SoakRun() {}

    public static void main(String[] arguments) {
        int cycles = (int) setting("velmora.soak.cycles", "VELMORA_SOAK_CYCLES", 100_000);
        long allowedGrowth = setting("velmora.soak.allowedGrowthKb", "VELMORA_SOAK_ALLOWED_GROWTH_KB", 4096);
        int warmUp = cycles / WARM_UP_PARTS;
        int window = Math.max(1, (cycles - warmUp) / WINDOWS);

        GameSession session = new GameSession();
        long started = System.nanoTime();
        long before = ResidentMemory.settledKilobytes();
        long afterWarmUp = 0;
        List<Long> windows = new ArrayList<>();
        startSimulatorSession();
        for (int cycle = 1; cycle <= cycles; ++cycle) {
            session.play(cycle);
            if (cycle % CYCLES_PER_SIMULATOR_SESSION == 0) {
                startSimulatorSession();
                session.forgetSavedToken();
            }
            if (cycle == warmUp) {
                afterWarmUp = ResidentMemory.settledKilobytes();
            } else if (cycle > warmUp && (cycle - warmUp) % window == 0) {
                windows.add(ResidentMemory.settledKilobytes());
            }
        }
        SocialSdkBackend.nativeShutdown();
        SocialSdkBackend.nativeTakeRefreshToken();
        long after = ResidentMemory.settledKilobytes();
        double seconds = (System.nanoTime() - started) / 1e9;

        long growth = after - afterWarmUp;
        System.out.printf("soak: %d cycles in %.1f s; VmRSS %d kB at the start, %d kB after %d warm-up cycles,"
                + " %d kB at the end (%+d kB after the warm-up, %d kB allowed)%n", cycles, seconds, before,
                afterWarmUp, warmUp, after, growth, allowedGrowth);
        System.out.println("soak: VmRSS in kB at the end of each window of " + window + " cycles: " + windows);
        if (growth > allowedGrowth) {
            System.out.println("soak: FAILED: resident memory grew after the warm-up");
            System.exit(1);
        }
    }

    /** A cycle updates presence far more often than Discord's rate limit allows. */
    private static void startSimulatorSession() {
        SimulatedDiscord.reset();
        SimulatedDiscord.setPresenceRateLimit(0, 0);
    }

    private static long setting(String property, String variable, long fallback) {
        String value = System.getProperty(property, System.getenv(variable));
        return value == null || value.isBlank() ? fallback : Long.parseLong(value.trim());
    }
}
