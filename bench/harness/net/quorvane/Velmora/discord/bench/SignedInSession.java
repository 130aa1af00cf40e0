package net.quorvane.Velmora.discord.bench;

import java.util.ArrayList;
import java.util.List;
import net.quorvane.Velmora.discord.SocialSdkBackend;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord;

/** A game signed in to the simulated Discord, as it is while it plays: Ready, nothing waiting. */
final class SignedInSession {
    private static final long APPLICATION_ID = 1234567890123456789L;
    private static final int READY = 3;
    private static final int FRIEND = 1;
    private static final int MOST_PUMPS = 100;

    private SignedInSession() {}

    /** Signs in with a saved refresh token and gives the player friendCount ASCII friends. */
    static void start(int friendCount) {
        SimulatedDiscord.reset();
        SimulatedDiscord.setRelationships(asciiFriends(friendCount));
        if (!SocialSdkBackend.nativeInit(APPLICATION_ID, "", SimulatedDiscord.mintRefreshToken())) {
            throw new IllegalStateException("nativeInit refused the session");
        }
        for (int pumps = 0; SimulatedDiscord.status() != READY || SimulatedDiscord.queuedCallbacks() > 0; ++pumps) {
            if (pumps == MOST_PUMPS) {
                throw new IllegalStateException("the client never became Ready");
            }
            SocialSdkBackend.nativeRunCallbacks();
        }
        // The new refresh token would be the game's to save; here it is only dropped, never shown.
        if (SocialSdkBackend.nativeTakeRefreshToken() == null) {
            throw new IllegalStateException("sign-in handed over no refresh token");
        }
        if (SocialSdkBackend.nativePollJoinSecret() != null || SocialSdkBackend.nativePollInviteResult() != null
                || SocialSdkBackend.nativeTakeRefreshToken() != null) {
            throw new IllegalStateException("something is still waiting to be polled");
        }
        SimulatedDiscord.clearJournal();
    }

    static void stop() {
        SocialSdkBackend.nativeShutdown();
        SimulatedDiscord.reset();
    }

    private static List<SimulatedDiscord.Relationship> asciiFriends(int count) {
        List<SimulatedDiscord.Relationship> friends = new ArrayList<>(count);
        for (int index = 0; index < count; ++index) {
            long id = 310000000000100000L + index;
            friends.add(SimulatedDiscord.Relationship.of(id, FRIEND)
                    .displayName(String.format("Pilot %04d of the Outer Ring", index))
                    .avatarUrl(String.format("https://cdn.discordapp.com/avatars/%d/%032x.png", id, id * 2654435761L))
                    .status(index % 8));
        }
        return friends;
    }
}
