package net.quorvane.Velmora.demo;

import java.io.UncheckedIOException;
import java.util.List;
import net.quorvane.Velmora.demo.Scenarios.Scenario;
import net.quorvane.Velmora.discord.SocialSdkBackend;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord;

/**
 * A stand-in game against the simulated Discord: runs the scenarios on a
 * steady frame tick and prints what the player and the game see. Exits 0 when
 * every step reached the state it expected, 1 when one did not, 2 for a
 * command line it does not understand.
 */
public final class DemoGame {
    // How long the simulated Discord takes to answer a request.
    private static final long NETWORK_LATENCY_MILLIS = 40;

    private DemoGame() {}

    public static void main(String[] args) {
        System.exit(run(args));
    }

    private static int run(String[] args) {
        DemoOptions options;
        try {
            options = DemoOptions.parse(args);
        } catch (DemoOptions.Invalid invalid) {
            System.err.println("velmora-demo: " + invalid.getMessage());
            System.err.println(DemoOptions.USAGE);
            return 2;
        }
        Transcript transcript = new Transcript();
        try (RefreshTokenStore tokenStore = RefreshTokenStore.inNewTemporaryDirectory()) {
            GameLoop loop = new GameLoop(options.tickMillis(), NETWORK_LATENCY_MILLIS, transcript, tokenStore);
            Scenarios scenarios = new Scenarios(loop, transcript, tokenStore);
            if (options.help()) {
                transcript.text(DemoOptions.USAGE);
                transcript.text("scenarios, all run in this order by default: "
                        + String.join(", ", scenarios.names()));
                return 0;
            }
            List<Scenario> selected = scenarios.all();
            if (options.scenario() != null) {
                Scenario named = scenarios.named(options.scenario());
                if (named == null) {
                    System.err.println("velmora-demo: no scenario " + options.scenario() + "; there are "
                            + String.join(", ", scenarios.names()));
                    return 2;
                }
                selected = List.of(named);
            }
            return play(selected, scenarios, transcript, options.tickMillis());
        } catch (UncheckedIOException failure) {
            System.err.println("velmora-demo: " + failure.getMessage() + ": " + failure.getCause().getMessage());
            return 1;
        }
    }

    private static int play(List<Scenario> selected, Scenarios scenarios, Transcript transcript, long tickMillis) {
        transcript.text("Velmora against the simulated Discord: a frame every " + tickMillis
                + " ms, Discord answers after " + NETWORK_LATENCY_MILLIS + " ms");
        SimulatedDiscord.setAsynchronous(true, NETWORK_LATENCY_MILLIS);
        try {
            for (Scenario scenario : selected) {
                scenarios.run(scenario);
            }
            if (transcript.showedAnyOf(SimulatedDiscord.issuedSecrets())) {
                throw new StepFailed("the transcript showed a token, code or verifier");
            }
            transcript.text("");
            transcript.text("Every step reached the state it expected; no line showed a token, code or verifier"
                    + " the simulated Discord issued.");
            return 0;
        } catch (StepFailed failure) {
            System.err.println("velmora-demo: step failed: " + failure.getMessage());
            return 1;
        } finally {
            SocialSdkBackend.nativeShutdown();
            SimulatedDiscord.setAsynchronous(false, 0);
        }
    }
}
