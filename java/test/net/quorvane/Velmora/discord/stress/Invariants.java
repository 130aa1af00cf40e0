package net.quorvane.Velmora.discord.stress;

import java.util.Map;
import java.util.Set;
import java.util.TreeMap;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.atomic.AtomicLong;
import net.quorvane.Velmora.discord.InviteOutcome;
import net.quorvane.Velmora.discord.SocialStatus;

/**
 * What the game's polls must keep, checked as the answers arrive from many
 * threads at once. Secrets are compared, never printed: a breach is only
 * counted, by kind.
 */
final class Invariants {
    /** The friends the simulated Discord lists by default that have a user. */
    private static final int DEFAULT_FRIEND_RECORDS = 3;

    private final Map<String, AtomicLong> breaches = new ConcurrentHashMap<>();
    private final Set<String> refreshTokens = ConcurrentHashMap.newKeySet();

    void statusLine(String text) {
        check(SocialStatus.of(text) != SocialStatus.UNKNOWN, "status lines that have no constant");
    }

    void refreshToken(String token) {
        check(refreshTokens.add(token), "refresh tokens handed to the game twice");
    }

    void joinSecret(String text) {
        check(DiscordDriver.JOIN_SECRETS_POLLED.contains(text), "join secrets Discord never delivered");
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

    private void check(boolean kept, String kind) {
        if (!kept) {
            breaches.computeIfAbsent(kind, unused -> new AtomicLong()).incrementAndGet();
        }
    }

    /** Breaches by kind; empty when every promise was kept. */
    Map<String, Long> breaches() {
        Map<String, Long> counted = new TreeMap<>();
        breaches.forEach((kind, count) -> counted.put(kind, count.get()));
        return counted;
    }

    int refreshTokensTaken() {
        return refreshTokens.size();
    }
}
