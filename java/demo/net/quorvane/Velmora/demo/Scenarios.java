package net.quorvane.Velmora.demo;

import static net.quorvane.Velmora.discord.texts.GameTexts.AUTHORIZATION_REQUIRED;
import static net.quorvane.Velmora.discord.texts.GameTexts.CONNECTED;
import static net.quorvane.Velmora.discord.texts.GameTexts.CONNECTING;
import static net.quorvane.Velmora.discord.texts.GameTexts.EXCHANGING_CODE;
import static net.quorvane.Velmora.discord.texts.GameTexts.INVITE_REJECTED;
import static net.quorvane.Velmora.discord.texts.GameTexts.INVITE_SENT;
import static net.quorvane.Velmora.discord.texts.GameTexts.NOT_SIGNED_IN;
import static net.quorvane.Velmora.discord.texts.GameTexts.OPENING_AUTHORIZATION;
import static net.quorvane.Velmora.discord.texts.GameTexts.RECONNECTING;
import static net.quorvane.Velmora.discord.texts.GameTexts.RESTORING;
import static net.quorvane.Velmora.discord.texts.GameTexts.SESSION_EXPIRED;
import static net.quorvane.Velmora.discord.texts.GameTexts.UNREACHABLE;

import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import net.quorvane.Velmora.demo.Transcript.Actor;
import net.quorvane.Velmora.discord.SocialSdkBackend;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord.Outcome;

/**
 * The game's road through Discord, as scenarios in the order a player meets
 * them. Each one first brings about what it needs (a signed-in player, a saved
 * session), so it can also run alone.
 */
final class Scenarios {
    /** What a scenario needs before its first step. */
    enum Need {
        NOTHING,
        SIGNED_IN,
        SAVED_SESSION,
    }

    record Scenario(String name, String title, Need need, Runnable steps) {}

    private static final long APPLICATION_ID = 1276543210987654321L;
    private static final String LAUNCH_COMMAND = "velmora --from-discord";

    private static final String MAIN_MENU = "In the main menu";

    // Network answers each road waits for, one after the other: the authorization,
    // the code exchange or the refresh, the token update, three connection steps.
    private static final int SIGN_IN_ROUND_TRIPS = 6;
    private static final int RESTORE_ROUND_TRIPS = 5;
    // A connection's three steps; a renewal's refresh and token update.
    private static final int CONNECT_ROUND_TRIPS = 3;
    private static final int RENEWAL_ROUND_TRIPS = 2;
    // How long the library may wait before it tries Discord again after its first failure.
    private static final long FIRST_RETRY_WAIT_MILLIS = 1_000;
    // The library sends presence at Discord's pace, a request every four seconds.
    private static final long PRESENCE_PACE_MILLIS = 4_000;
    // How long Discord's SDK reconnects by itself before it gives up, and a drop longer than that.
    private static final long SDK_RECONNECT_MILLIS = 30_000;
    private static final long NETWORK_DROP_MILLIS = 60_000;


    private static final String PARTY_ID = "fleet-4821";
    private static final String OWN_JOIN_SECRET = "velmora-join-fleet-4821";
    private static final String FRIENDS_JOIN_SECRET = "velmora-join-fleet-7310";
    private static final String NOT_A_FRIEND_ID = "310000000000000099";

    private final GameLoop loop;
    private final Transcript transcript;
    private final RefreshTokenStore tokenStore;
    private final List<Scenario> all = List.of(
            new Scenario("first-start", "the first start, without a saved session", Need.NOTHING, this::firstStart),
            new Scenario("presence", "the player's game shown on Discord", Need.SIGNED_IN, this::presence),
            new Scenario("friends", "the friends list", Need.SIGNED_IN, this::friends),
            new Scenario("invite", "inviting friends, and the outcomes", Need.SIGNED_IN, this::invite),
            new Scenario("join", "joining a friend's game from Discord", Need.SIGNED_IN, this::join),
            new Scenario("dropped-connection", "the network drops mid-game for a minute, and the game comes back",
                    Need.SIGNED_IN, this::droppedConnection),
            new Scenario("token-renewal", "a week into the session, the token is renewed without a flicker",
                    Need.SIGNED_IN, this::tokenRenewal),
            new Scenario("sign-out", "the player disconnects Discord in the settings, and connects it again",
                    Need.SIGNED_IN, this::signOut),
            new Scenario("second-start", "the next start restores the saved session", Need.SAVED_SESSION,
                    this::secondStart),
            new Scenario("offline-start", "a start without a network, which connects once it is back",
                    Need.SAVED_SESSION, this::offlineStart),
            new Scenario("expired", "a start whose saved session has expired", Need.SAVED_SESSION, this::expired),
            new Scenario("shutdown", "quitting the game", Need.SIGNED_IN, this::shutdown));

    Scenarios(GameLoop loop, Transcript transcript, RefreshTokenStore tokenStore) {
        this.loop = loop;
        this.transcript = transcript;
        this.tokenStore = tokenStore;
    }

    List<Scenario> all() {
        return all;
    }

    /** The scenario of this name, or null. */
    Scenario named(String name) {
        return all.stream().filter(scenario -> scenario.name().equals(name)).findFirst().orElse(null);
    }

    List<String> names() {
        return all.stream().map(Scenario::name).toList();
    }

    void run(Scenario scenario) {
        transcript.heading(scenario.name(), scenario.title());
        boolean needsSignIn = switch (scenario.need()) {
            case NOTHING -> false;
            case SIGNED_IN -> !CONNECTED.equals(loop.statusLine());
            case SAVED_SESSION -> !tokenStore.holdsSession();
        };
        if (needsSignIn) {
            String needed = scenario.need() == Need.SAVED_SESSION ? "a saved session" : "a signed-in player";
            transcript.event(Actor.GAME, "(this scenario needs " + needed + ": signing in first)");
            startGame();
            signIn();
        }
        scenario.steps().run();
    }

    private void firstStart() {
        startGame();
        expectStatus(AUTHORIZATION_REQUIRED);
        signInInteractively();
    }

    private void presence() {
        long startedAt = System.currentTimeMillis();
        transcript.event(Actor.GAME,
                "nativeUpdatePresence: exploring the Orion Reach, a public party of 1 of 4, joinable");
        SocialSdkBackend.nativeUpdatePresence("Exploring the Orion Reach", "Fleet of 3 ships", startedAt,
                "galaxy_orion", "Orion Reach", "rank_admiral", "Admiral", PARTY_ID, 1, 4, true, OWN_JOIN_SECRET);

        Map<String, String> expected = new LinkedHashMap<>();
        expected.put("type", "0");
        expected.put("supportedPlatforms", "1");
        expected.put("details", "Exploring the Orion Reach");
        expected.put("state", "Fleet of 3 ships");
        expected.put("timestamps", "true");
        expected.put("start", Long.toString(startedAt));
        expected.put("assets", "true");
        expected.put("largeImage", "galaxy_orion");
        expected.put("largeText", "Orion Reach");
        expected.put("smallImage", "rank_admiral");
        expected.put("smallText", "Admiral");
        expected.put("party", "true");
        expected.put("partyId", PARTY_ID);
        expected.put("partySize", "1");
        expected.put("partyMax", "4");
        expected.put("partyPrivacy", "1");
        expected.put("secrets", "true");
        expected.put("joinSecret", OWN_JOIN_SECRET);

        loop.runUntil("the activity on Discord", 1, () -> SimulatedDiscord.lastActivity() != null);
        Map<String, String> shown = SimulatedDiscord.lastActivity();
        transcript.event(Actor.DISCORD, "received the activity:");
        List<List<String>> rows = new ArrayList<>();
        shown.forEach((field, value) -> rows.add(List.of(field, value)));
        transcript.table(List.of("field", "value"), rows);
        require(expected.equals(shown), "Discord received another activity than the game sent");
    }

    private void friends() {
        List<FriendRecord> friends = listFriends();
        List<List<String>> rows = new ArrayList<>();
        for (FriendRecord friend : friends) {
            rows.add(List.of(friend.userId(), friend.displayName(), friend.statusName(), friend.avatarUrl()));
        }
        transcript.table(List.of("User id", "Display name", "Status", "Avatar URL"), rows);
    }

    private void invite() {
        FriendRecord friend = listFriends().get(0);
        transcript.event(Actor.GAME, "nativeUpdatePresence: a public party of 1 of 4 with its join secret,"
                + " as Discord needs for an invite");
        SocialSdkBackend.nativeUpdatePresence("Exploring the Orion Reach", "Fleet of 3 ships", 0, "", "", "", "",
                PARTY_ID, 1, 4, true, OWN_JOIN_SECRET);
        transcript.event(Actor.PLAYER, "invites " + friend.displayName() + " to the game");
        sendInvite(friend.userId());
        expectInviteOutcome(INVITE_SENT);
        List<Map<String, String>> invites = SimulatedDiscord.journal("SendActivityInvite");
        String message = invites.get(invites.size() - 1).get("content");
        transcript.event(Actor.DISCORD, "carried the message \"" + message + "\"");

        transcript.event(Actor.PLAYER, "invites a player of the game's lobby who is no Discord friend");
        sendInvite(NOT_A_FRIEND_ID);
        expectInviteOutcome(INVITE_REJECTED);

        boolean refused = !SocialSdkBackend.nativeSendActivityInvite(friend.displayName());
        transcript.event(Actor.GAME, "nativeSendActivityInvite(\"" + friend.displayName() + "\") -> " + !refused
                + ": a user id is decimal digits");
        require(refused, "an invite to a display name was handed to Discord");
    }

    private void join() {
        transcript.event(Actor.DISCORD, "the player clicks Join on a friend's party in Discord");
        SimulatedDiscord.queueJoinSecret(FRIENDS_JOIN_SECRET);
        loop.runUntil("the join secret", 1, loop::hasJoinSecret);
        String joinSecret = loop.takeJoinSecret();
        require(FRIENDS_JOIN_SECRET.equals(joinSecret),
                "the game polled another join secret than Discord delivered");
        transcript.event(Actor.GAME, "joins the party the secret names");
    }

    private void droppedConnection() {
        transcript.event(Actor.DISCORD, "(the player's network drops for a minute)");
        SimulatedDiscord.networkDownFor(NETWORK_DROP_MILLIS);
        loop.runUntilStatuses(List.of(RECONNECTING), 1);
        transcript.event(Actor.DISCORD, "(half a minute later the SDK stops trying by itself)");
        SimulatedDiscord.advanceClock(SDK_RECONNECT_MILLIS);
        loop.runUntilStatuses(List.of(UNREACHABLE), 1);
        transcript.event(Actor.DISCORD, "(the network is back)");
        SimulatedDiscord.advanceClock(NETWORK_DROP_MILLIS - SDK_RECONNECT_MILLIS);
        int saved = loop.refreshTokensSaved();
        int authorizations = SimulatedDiscord.journal("Authorize").size();
        loop.runUntilStatuses(List.of(CONNECTED), CONNECT_ROUND_TRIPS, FIRST_RETRY_WAIT_MILLIS);
        require(loop.refreshTokensSaved() == saved, "the library refreshed the session for a dropped connection");
        require(SimulatedDiscord.journal("Authorize").size() == authorizations, "the player was asked to sign in");
        transcript.event(Actor.GAME, "connected again by itself: no browser, no new sign-in");
    }

    private void tokenRenewal() {
        int saved = loop.refreshTokensSaved();
        int statusChanges = loop.statusChanges();
        transcript.event(Actor.DISCORD, "(the SDK finds the access token near its expiry)");
        SimulatedDiscord.signalTokenExpiring();
        loop.runUntil("the renewed session's refresh token", RENEWAL_ROUND_TRIPS,
                () -> loop.refreshTokensSaved() == saved + 1);
        loop.runFrames(2);
        require(loop.statusChanges() == statusChanges && CONNECTED.equals(loop.statusLine()),
                "the status line changed while the token was renewed");
        transcript.event(Actor.GAME, "the status line read \"" + CONNECTED + "\" at every frame");
    }

    private void signOut() {
        String stored = tokenStore.load();
        transcript.event(Actor.PLAYER, "clicks \"Disconnect Discord\" in the settings");
        boolean signedOut = SocialSdkBackend.nativeSignOut();
        transcript.event(Actor.GAME, "nativeSignOut -> " + signedOut);
        require(signedOut, "nativeSignOut found nothing to sign out of");
        expectStatus(AUTHORIZATION_REQUIRED);
        require(SimulatedDiscord.lastActivity() == null, "Discord still shows the player's activity");
        tokenStore.discard();
        require(!tokenStore.holdsSession(), "the signed-out session is still saved");
        transcript.event(Actor.STORE, "saved session deleted: Discord revokes it");
        int revoked = SimulatedDiscord.revokedGrants();
        loop.runUntil("the grant revoked at Discord", 1, () -> SimulatedDiscord.revokedGrants() == revoked + 1);
        require(SimulatedDiscord.tokenRevoked(stored), "the signed-out session's grant was not revoked");
        transcript.event(Actor.DISCORD, "revoked the grant: the deleted token would restore nothing");
        transcript.event(Actor.PLAYER, "connects Discord again");
        signInInteractively();
    }

    private void secondStart() {
        quitGame();
        startGame();
        expectStatus(RESTORING);
        transcript.event(Actor.GAME, "nativeUpdatePresence: \"" + MAIN_MENU + "\", while the session is restored");
        SocialSdkBackend.nativeUpdatePresence(MAIN_MENU, null, 0, null, null, null, null, null, 0, 0, false, null);
        int saved = loop.refreshTokensSaved();
        loop.runUntilStatuses(List.of(CONNECTING, CONNECTED), RESTORE_ROUND_TRIPS);
        require(loop.refreshTokensSaved() == saved + 1, "the restored session's new refresh token was not saved");
        // Connecting clears presence set before; the library shows it again, at Discord's pace.
        loop.runUntil("the presence shown again", 1, PRESENCE_PACE_MILLIS, () -> {
            Map<String, String> shown = SimulatedDiscord.lastActivity();
            return shown != null && MAIN_MENU.equals(shown.get("details"));
        });
        transcript.event(Actor.DISCORD, "shows \"" + MAIN_MENU + "\" once connected");
    }

    private void offlineStart() {
        quitGame();
        transcript.event(Actor.DISCORD, "(the player's network is down as the game starts)");
        SimulatedDiscord.setOffline(true);
        startGame();
        expectStatus(RESTORING);
        loop.runUntilStatuses(List.of(UNREACHABLE), 1);
        require(tokenStore.holdsSession(), "the saved session was dropped while Discord could not be reached");
        transcript.event(Actor.STORE, "the saved session stays: Discord never saw it");
        transcript.event(Actor.DISCORD, "(the network is back)");
        SimulatedDiscord.setOffline(false);
        int saved = loop.refreshTokensSaved();
        loop.runUntilStatuses(List.of(CONNECTING, CONNECTED), RESTORE_ROUND_TRIPS, FIRST_RETRY_WAIT_MILLIS);
        require(loop.refreshTokensSaved() == saved + 1, "the restored session's new refresh token was not saved");
        transcript.event(Actor.GAME, "signed in again without a new start or the player's help");
    }

    private void expired() {
        quitGame();
        transcript.event(Actor.DISCORD, "(the saved session has expired meanwhile: its refresh will be refused)");
        SimulatedDiscord.scriptOutcome("RefreshToken", Outcome.invalidGrant());
        String handedToInit = startGame();
        expectStatus(RESTORING);
        loop.runUntilStatuses(List.of(SESSION_EXPIRED), 1);
        tokenStore.discardIfStill(handedToInit);
        require(!tokenStore.holdsSession(), "the expired session is still saved");
        transcript.event(Actor.STORE, "saved session deleted: it will never work again");
        transcript.event(Actor.PLAYER, "reads the status line and connects Discord again");
        signInInteractively();
    }

    private void shutdown() {
        quitGame();
        require(SimulatedDiscord.lastActivity() == null, "Discord still shows the player's activity");
        transcript.event(Actor.DISCORD, "shows no activity for the player any more");
        loop.runFrames(2);
        expectStatus(NOT_SIGNED_IN);
        require(tokenStore.holdsSession(), "the saved session did not outlive the shutdown");
        transcript.event(Actor.STORE, "the saved session stays for the next start (" + tokenStore.describe() + ")");
    }

    /** Starts the client with the saved session, which it returns (null when there is none). */
    private String startGame() {
        String savedSession = tokenStore.load();
        transcript.event(Actor.GAME, savedSession == null
                ? "starts without a saved Discord session"
                : "starts and hands the saved Discord session to nativeInit");
        boolean started = SocialSdkBackend.nativeInit(APPLICATION_ID, LAUNCH_COMMAND, savedSession);
        transcript.event(Actor.GAME, "nativeInit(" + APPLICATION_ID + ", \"" + LAUNCH_COMMAND + "\", "
                + (savedSession == null ? "null" : "<the saved token>") + ") -> " + started);
        require(started, "nativeInit did not start the Discord client");
        loop.showStatus();
        return savedSession;
    }

    private void quitGame() {
        transcript.event(Actor.PLAYER, "quits the game");
        SocialSdkBackend.nativeShutdown();
        transcript.event(Actor.GAME, "nativeShutdown");
        expectStatus(NOT_SIGNED_IN);
    }

    /** Signs in the way the status line asks for, after startGame. */
    private void signIn() {
        if (RESTORING.equals(loop.statusLine())) {
            loop.runUntilStatuses(List.of(CONNECTING, CONNECTED), RESTORE_ROUND_TRIPS);
        } else {
            expectStatus(AUTHORIZATION_REQUIRED);
            signInInteractively();
        }
    }

    private void signInInteractively() {
        int saved = loop.refreshTokensSaved();
        transcript.event(Actor.PLAYER, "clicks \"Connect Discord\"");
        boolean started = SocialSdkBackend.nativeAuthorize();
        transcript.event(Actor.GAME, "nativeAuthorize -> " + started);
        require(started, "nativeAuthorize did not start the sign-in");
        expectStatus(OPENING_AUTHORIZATION);
        transcript.event(Actor.DISCORD, "asks the player to authorize Velmora; the player approves");
        loop.runUntilStatuses(List.of(EXCHANGING_CODE, CONNECTING, CONNECTED), SIGN_IN_ROUND_TRIPS);
        require(loop.refreshTokensSaved() == saved + 1, "the sign-in's refresh token was not saved");
    }

    private List<FriendRecord> listFriends() {
        String[] records = SocialSdkBackend.nativeGetFriends();
        transcript.event(Actor.GAME, "nativeGetFriends -> " + records.length + " friend records");
        List<FriendRecord> friends = new ArrayList<>();
        for (String record : records) {
            friends.add(FriendRecord.parse(record));
        }
        require(!friends.isEmpty(), "no friends to list");
        return friends;
    }

    private void sendInvite(String userId) {
        boolean sent = SocialSdkBackend.nativeSendActivityInvite(userId);
        transcript.event(Actor.GAME, "nativeSendActivityInvite(" + userId + ") -> " + sent);
        require(sent, "the invite was not handed to Discord");
    }

    // An invite goes once the presence that makes the activity joinable has answered, at Discord's pace.
    private void expectInviteOutcome(String expected) {
        loop.runUntil("the invite outcome", 1, PRESENCE_PACE_MILLIS, loop::hasInviteOutcome);
        String outcome = loop.takeInviteOutcome();
        require(expected.equals(outcome),
                "the invite outcome was \"" + outcome + "\" instead of \"" + expected + "\"");
    }

    /** The status line must read expected now. */
    private void expectStatus(String expected) {
        String now = loop.showStatus();
        require(expected.equals(now), "the status line reads \"" + now + "\" instead of \"" + expected + "\"");
    }

    private static void require(boolean holds, String failure) {
        if (!holds) {
            throw new StepFailed(failure);
        }
    }
}
