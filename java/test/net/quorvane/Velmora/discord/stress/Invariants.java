package net.quorvane.Velmora.discord.stress;

import java.util.ArrayList;
import java.util.HashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.TreeMap;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.atomic.AtomicLong;
import net.quorvane.Velmora.discord.InviteOutcome;
import net.quorvane.Velmora.discord.SocialStatus;

/**
 * What every poll the game makes must keep, checked as the answers arrive
 * from many threads at once. Secrets are compared, never printed: a breach is
 * only counted, by kind.
 */
final class Invariants {
    /** The friends the simulated Discord lists by default that have a user. */
    private static final int DEFAULT_FRIEND_RECORDS = 3;

    private final Map<String, AtomicLong> breaches = new ConcurrentHashMap<>();
    private final Set<String> refreshTokens = ConcurrentHashMap.newKeySet();
    private final Set<Long> joinSequences = ConcurrentHashMap.newKeySet();
    private final Set<String> statusLines = ConcurrentHashMap.newKeySet();
    private final JoinSecretTag[] lastInOrderSecret;
    private final AtomicLong joinSecretsOrdered = new AtomicLong();

    Invariants(int gameThreads) {
        lastInOrderSecret = new JoinSecretTag[gameThreads];
    }

    void statusLine(String text) {
        if (text != null) {
            statusLines.add(text);
        }
        check(SocialStatus.of(text) != SocialStatus.UNKNOWN, "status lines that have no constant");
    }

    void refreshToken(String token) {
        check(refreshTokens.add(token), "refresh tokens handed to the game twice");
    }

    /**
     * Once each; and, for the secrets a thread polled within the steady
     * generation they were queued in, in the order they went in. The poll
     * happened between generations polledFrom and polledUntil.
     */
    void joinSecret(int gameThread, String text, long polledFrom, long polledUntil) {
        JoinSecretTag tag = JoinSecretTag.parse(text);
        if (!check(tag != null, "join secrets that were never queued")
                || !check(joinSequences.add(tag.sequence()), "join secrets polled twice")) {
            return;
        }
        boolean withinItsGeneration = LifecycleGenerations.isSteady(tag.generation())
                && polledFrom == tag.generation() && polledUntil == tag.generation();
        if (!withinItsGeneration) {
            return;
        }
        joinSecretsOrdered.incrementAndGet();
        // Only the game thread itself touches its slot. Sequence numbers grow in queueing order.
        JoinSecretTag last = lastInOrderSecret[gameThread];
        check(last == null || last.generation() != tag.generation() || last.sequence() < tag.sequence(),
                "join secrets a thread polled out of order");
        lastInOrderSecret[gameThread] = tag;
    }

    void inviteOutcome(String text) {
        check(InviteOutcome.of(text) != InviteOutcome.UNKNOWN, "invite outcomes that have no constant");
    }

    void friendRecords(String[] records) {
        boolean wellFormed = records != null
                && (records.length == 0 || records.length == DEFAULT_FRIEND_RECORDS);
        for (int i = 0; wellFormed && i < records.length; ++i) {
            wellFormed = records[i] != null
                    && (records[i].equals("[invalid Unicode]") || records[i].chars().filter(c -> c == '\t').count() == 3);
        }
        check(wellFormed, "friend lists that are not the simulated friends");
    }

    /** Counts a breach of the named kind when kept is false; returns kept. */
    private boolean check(boolean kept, String kind) {
        if (!kept) {
            breaches.computeIfAbsent(kind, unused -> new AtomicLong()).incrementAndGet();
        }
        return kept;
    }

    /** Breaches by kind; empty when every promise was kept. */
    Map<String, Long> breaches() {
        Map<String, Long> counted = new TreeMap<>();
        breaches.forEach((kind, count) -> counted.put(kind, count.get()));
        return counted;
    }

    Set<String> refreshTokensTaken() {
        return new HashSet<>(refreshTokens);
    }

    List<String> statusLinesSeen() {
        return new ArrayList<>(statusLines);
    }

    long joinSecretsOrdered() {
        return joinSecretsOrdered.get();
    }
}
