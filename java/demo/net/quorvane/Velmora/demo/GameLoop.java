package net.quorvane.Velmora.demo;

import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Deque;
import java.util.List;
import java.util.concurrent.TimeUnit;
import java.util.function.BooleanSupplier;
import net.quorvane.Velmora.demo.Transcript.Actor;
import net.quorvane.Velmora.discord.SocialSdkBackend;

/**
 * The game's frame: on a steady tick it runs the library's callback pump and
 * polls everything the library offers, as a game's main loop would. Steps wait
 * here for what they expect, for a bounded number of frames.
 */
final class GameLoop {
    private final long tickNanos;
    private final int framesPerRoundTrip;
    private final Transcript transcript;
    private final RefreshTokenStore tokenStore;

    private long frame;
    private long nextFrameAt;
    private String statusLine;
    private final List<String> statusLinesSeen = new ArrayList<>();
    private final Deque<String> inviteOutcomes = new ArrayDeque<>();
    private final Deque<String> joinSecrets = new ArrayDeque<>();
    private int refreshTokensSaved;

    GameLoop(long tickMillis, long networkLatencyMillis, Transcript transcript, RefreshTokenStore tokenStore) {
        this.tickNanos = TimeUnit.MILLISECONDS.toNanos(tickMillis);
        // A generous bound, ten times the frames an answer needs and a little more,
        // so a machine busy with other work does not fail a step that is only late.
        long framesPerLatency = (networkLatencyMillis + tickMillis - 1) / tickMillis;
        this.framesPerRoundTrip = (int) Math.min(1000, 10 * framesPerLatency + 2);
        this.transcript = transcript;
        this.tokenStore = tokenStore;
        this.nextFrameAt = System.nanoTime();
    }

    /** Shows the status line if it changed; called every frame and after a native that sets it at once. */
    String showStatus() {
        String line = SocialSdkBackend.nativeSocialStatus();
        if (!line.equals(statusLine)) {
            statusLine = line;
            statusLinesSeen.add(line);
            transcript.event(Actor.STATUS, line);
        }
        return line;
    }

    String statusLine() {
        return statusLine;
    }

    /** Runs frames until the status line has gone through exactly these texts, the last one included. */
    void runUntilStatuses(List<String> expected, int roundTrips) {
        runUntilStatuses(expected, roundTrips, 0);
    }

    /** The same, for texts that come after the library has waited up to waitMillis to try again. */
    void runUntilStatuses(List<String> expected, int roundTrips, long waitMillis) {
        int seenBefore = statusLinesSeen.size();
        String last = expected.get(expected.size() - 1);
        runUntil("the status line \"" + last + "\"", roundTrips, waitMillis, () -> last.equals(statusLine));
        List<String> seen = statusLinesSeen.subList(seenBefore, statusLinesSeen.size());
        if (!seen.equals(expected)) {
            throw new StepFailed("the status line went through " + seen + " instead of " + expected);
        }
    }

    /** Runs frames until reached holds; a step that waits longer has failed. */
    void runUntil(String expectation, int roundTrips, BooleanSupplier reached) {
        runUntil(expectation, roundTrips, 0, reached);
    }

    /** The same, for what comes after the library has waited up to waitMillis for its time. */
    void runUntil(String expectation, int roundTrips, long waitMillis, BooleanSupplier reached) {
        long budget = roundTrips * framesPerRoundTrip + 2 * TimeUnit.MILLISECONDS.toNanos(waitMillis) / tickNanos;
        for (int frames = 0; !reached.getAsBoolean(); ++frames) {
            if (frames == budget) {
                throw new StepFailed(expectation + " did not come within " + budget + " frames (status line: \""
                        + statusLine + "\")");
            }
            runFrame();
        }
    }

    /** Runs this many frames whatever happens. */
    void runFrames(int count) {
        for (int i = 0; i < count; ++i) {
            runFrame();
        }
    }

    /** How many times the status line has changed. */
    int statusChanges() {
        return statusLinesSeen.size();
    }

    /** How many refresh tokens the library handed over, all saved. */
    int refreshTokensSaved() {
        return refreshTokensSaved;
    }

    /** The oldest invite outcome polled and not yet taken, or null. */
    String takeInviteOutcome() {
        return inviteOutcomes.pollFirst();
    }

    boolean hasInviteOutcome() {
        return !inviteOutcomes.isEmpty();
    }

    /** The oldest join secret polled and not yet taken, or null. */
    String takeJoinSecret() {
        return joinSecrets.pollFirst();
    }

    boolean hasJoinSecret() {
        return !joinSecrets.isEmpty();
    }

    private void runFrame() {
        sleepUntilNextFrame();
        transcript.atFrame(++frame);
        SocialSdkBackend.nativeRunCallbacks();
        showStatus();
        String refreshToken = SocialSdkBackend.nativeTakeRefreshToken();
        if (refreshToken != null) {
            tokenStore.save(refreshToken);
            ++refreshTokensSaved;
            transcript.event(Actor.STORE, "refresh token handed over and saved (" + tokenStore.describe() + ")");
        }
        String inviteOutcome = SocialSdkBackend.nativePollInviteResult();
        if (inviteOutcome != null) {
            inviteOutcomes.addLast(inviteOutcome);
            transcript.event(Actor.GAME, "invite outcome: " + inviteOutcome);
        }
        String joinSecret = SocialSdkBackend.nativePollJoinSecret();
        if (joinSecret != null) {
            joinSecrets.addLast(joinSecret);
            transcript.event(Actor.GAME, "join secret polled: " + joinSecret);
        }
    }

    // A fixed rate: a slow frame shortens the next sleep instead of shifting every later frame.
    private void sleepUntilNextFrame() {
        nextFrameAt += tickNanos;
        long wait = nextFrameAt - System.nanoTime();
        if (wait <= 0) {
            nextFrameAt = System.nanoTime();
            return;
        }
        try {
            TimeUnit.NANOSECONDS.sleep(wait);
        } catch (InterruptedException interrupted) {
            Thread.currentThread().interrupt();
            throw new StepFailed("the game loop was interrupted");
        }
    }
}
