package net.quorvane.Velmora.discord.stress;

import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.ArrayList;
import java.util.HashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;

/**
 * The refresh tokens the simulated Discord issued, told apart from the other
 * secrets it lists, and how many of them the game lost. The pending slot
 * holds one token and a newer one replaces an older one not yet taken, so a
 * token the game never got counts as superseded only when a token issued
 * after it was handed out; otherwise it is lost.
 */
final class RefreshLedger {
    private static final int TOKEN_LENGTH = 40;

    private RefreshLedger() {}

    /**
     * The refresh tokens among issued (the simulator's issued secrets, in issue
     * order), oldest first. Each grant lists its access token and then its
     * refresh token, both 40 characters long; the minted tokens, saved by an
     * earlier run, are left out, as are codes and verifiers, whose lengths
     * differ. Every token update's access token must be the first of a grant.
     */
    static List<String> issuedRefreshTokens(List<String> issued, Set<String> minted,
            List<Map<String, String>> tokenUpdates) {
        List<String> granted = new ArrayList<>();
        for (String secret : issued) {
            if (secret.length() == TOKEN_LENGTH && !minted.contains(secret)) {
                granted.add(secret);
            }
        }
        Set<String> accessTokens = new HashSet<>();
        List<String> refreshTokens = new ArrayList<>();
        for (int at = 0; at + 1 < granted.size(); at += 2) {
            accessTokens.add(granted.get(at));
            refreshTokens.add(granted.get(at + 1));
        }
        boolean paired = granted.size() % 2 == 0
                && tokenUpdates.stream().allMatch(update -> accessTokens.contains(update.get("token")));
        assertTrue(paired, "the simulator's issued secrets are not access and refresh tokens in pairs");
        return refreshTokens;
    }

    /** How many of the issued tokens (oldest first) were newer than every token handed out. */
    static int lostRefreshTokens(List<String> issuedInOrder, Set<String> handedOut) {
        int lost = issuedInOrder.size();
        for (int at = 0; at < issuedInOrder.size(); ++at) {
            if (handedOut.contains(issuedInOrder.get(at))) {
                lost = issuedInOrder.size() - at - 1;
            }
        }
        return lost;
    }
}
