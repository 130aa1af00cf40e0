package net.quorvane.Velmora.discord.stress;

import java.nio.charset.StandardCharsets;
import java.util.Random;
import java.util.Set;
import java.util.concurrent.locks.LockSupport;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord.Outcome;
import net.quorvane.Velmora.discord.testing.Clocks;

/**
 * What the network brings besides completions, from a thread of its own:
 * status changes, join secrets (an empty one now and then), Discord failing
 * as it does (a rate limit on a refresh, an exchange or a presence update, a
 * player who never answers an authorization, a network that drops for up to
 * a minute, a session closed, a token about to expire, a reconnect that never
 * ends), time passing, now and then an answer that
 * arrives even after its client was dropped and, rarely, log lines of every
 * severity (each is written once per live client).
 */
final class DiscordDriver implements Runnable {
    private static final long MOST_NANOS_BETWEEN_EVENTS = 200_000;
    private static final String[] ANSWERED_ANYWAY = {"Authorize", "GetToken", "RefreshToken", "UpdateToken"};
    private static final String[] RATE_LIMITED = {"GetToken", "RefreshToken", "UpdateRichPresence"};
    /** Join secrets in each shape the library converts for Java: ASCII, UTF-8 beyond it, bytes that are not UTF-8. */
    private static final byte[][] JOIN_SECRETS = {
        "velmora-join-fleet-4821".getBytes(StandardCharsets.UTF_8),
        "fl\u00e8te-\uD83D\uDE80".getBytes(StandardCharsets.UTF_8),
        {'j', (byte) 0xFF, 'n'},
    };
    /** The join secrets above as the game polls them. */
    static final Set<String> JOIN_SECRETS_POLLED = Set.of(
            "velmora-join-fleet-4821", "fl\u00e8te-\uD83D\uDE80", "[invalid Unicode]");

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
        while (run.running()) {
            int pick = random.nextInt(256);
            if (pick < 96) {
                SimulatedDiscord.queueJoinSecret(JOIN_SECRETS[random.nextInt(JOIN_SECRETS.length)]);
            } else if (pick < 112) {
                SimulatedDiscord.queueJoinSecret("");
            } else if (pick < 176) {
                SimulatedDiscord.queueStatus(random.nextInt(7), random.nextInt(4), random.nextInt(100));
            } else if (pick < 180) {
                SimulatedDiscord.scriptOutcome(ANSWERED_ANYWAY[random.nextInt(ANSWERED_ANYWAY.length)],
                        Outcome.healthy().deliverAfterDrop());
            } else if (pick < 188) {
                SimulatedDiscord.scriptOutcome(RATE_LIMITED[random.nextInt(RATE_LIMITED.length)],
                        Outcome.rateLimited(0.001f * (1 + random.nextInt(5))));
            } else if (pick == 188) {
                SimulatedDiscord.scriptOutcome("Authorize", Outcome.unanswered());
            } else if (pick == 189) {
                SimulatedDiscord.emitLog("stress line " + random.nextInt(), 1 + random.nextInt(4), false);
            } else if (pick < 192) {
                SimulatedDiscord.networkDownFor(random.nextInt(60_000));
            } else if (pick == 192) {
                SimulatedDiscord.revokeAccessTokens();
            } else if (pick < 195) {
                SimulatedDiscord.signalTokenExpiring();
            } else if (pick == 195) {
                SimulatedDiscord.stickInReconnecting();
            } else if (pick < 200) {
                Clocks.advance(random.nextInt(5_000));  // time passes, for the library and Discord alike
            }
            run.counted(thread);
            LockSupport.parkNanos(1 + (long) (random.nextDouble() * MOST_NANOS_BETWEEN_EVENTS));
        }
    }
}
