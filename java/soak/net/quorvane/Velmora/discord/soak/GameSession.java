package net.quorvane.Velmora.discord.soak;

import net.quorvane.Velmora.discord.SocialSdkBackend;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord;
import net.quorvane.Velmora.discord.texts.GameTexts;

/**
 * One start-to-stop session of the game with a session's worth of traffic:
 * it restores the saved sign-in when it has one (else signs in), shows
 * presence, lists friends, invites one, takes a join secret and the new
 * refresh token, and stops.
 */
final class GameSession {
    private static final long APPLICATION_ID = 1276543210987654321L;
    private static final String FRIEND_ID = "310000000000000001";
    private static final int DEFAULT_FRIEND_RECORDS = 3;
    /** Refresh answer, token update answer, then Connecting, Connected, Ready: one step per pump. */
    private static final int RESTORE_PUMPS = 5;
    /** Authorization answer, exchange answer, token update answer, then the three steps. */
    private static final int SIGN_IN_PUMPS = 6;

    private String savedToken;

    /** Forgets the saved sign-in, as after the simulator is started afresh. */
    void forgetSavedToken() {
        savedToken = null;
    }

    /** Plays one session; throws when the library does not answer as it should. */
    void play(int cycle) {
        expect(SocialSdkBackend.nativeInit(APPLICATION_ID, "velmora://soak", savedToken), "nativeInit refused to start");
        pump(RESTORE_PUMPS);
        if (!GameTexts.CONNECTED.equals(SocialSdkBackend.nativeSocialStatus())) {
            expect(SocialSdkBackend.nativeAuthorize(), "nativeAuthorize refused to start");
            pump(SIGN_IN_PUMPS);
        }
        expect(GameTexts.CONNECTED.equals(SocialSdkBackend.nativeSocialStatus()), "the client did not connect");
        savedToken = SocialSdkBackend.nativeTakeRefreshToken();
        expect(savedToken != null, "no refresh token to save");

        SocialSdkBackend.nativeUpdatePresence("Soaking, cycle " + cycle, "In a party", 1700000000L, "map", "The map",
                "class", "Ranger", "party-" + cycle, 1, 4, false, "join-" + cycle);
        expect(SocialSdkBackend.nativeGetFriends().length == DEFAULT_FRIEND_RECORDS, "the friends list is wrong");
        expect(SocialSdkBackend.nativeSendActivityInvite(FRIEND_ID), "the invite was refused");
        String joinSecret = "join-" + cycle;
        SimulatedDiscord.queueJoinSecret(joinSecret);
        pump(2);
        expect(GameTexts.INVITE_SENT.equals(SocialSdkBackend.nativePollInviteResult()),
                "the invite outcome is wrong");
        expect(joinSecret.equals(SocialSdkBackend.nativePollJoinSecret()), "the join secret is wrong");
        SocialSdkBackend.nativeClearPresence();
        SocialSdkBackend.nativeShutdown();
        expect(SimulatedDiscord.liveClients() == 0, "a client outlived its shutdown");
    }

    private static void pump(int times) {
        for (int run = 0; run < times; ++run) {
            SocialSdkBackend.nativeRunCallbacks();
        }
    }

    private static void expect(boolean kept, String broken) {
        if (!kept) {
            throw new IllegalStateException(broken);
        }
    }
}
