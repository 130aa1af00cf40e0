package net.quorvane.Velmora.discord;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.params.provider.Arguments.arguments;

import java.util.List;
import java.util.Map;
import java.util.stream.Stream;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord.Outcome;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord.Relationship;
import net.quorvane.Velmora.discord.texts.GameTexts;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.CsvSource;
import org.junit.jupiter.params.provider.MethodSource;
import org.junit.jupiter.params.provider.ValueSource;

/** Invites to a friend by user id, and the outcome the game polls once. */
class InvitesTest {
    private static final String MESSAGE = "Join my Velmora Civ galaxy!";
    private static final String SENT = GameTexts.INVITE_SENT;
    private static final String REJECTED = GameTexts.INVITE_REJECTED;
    private static final String FRIEND_ID = "310000000000000001";
    private static final String BLOCKED_ID = "310000000000000004";
    private static final int FRIEND_TYPE = 1;
    private static final int BLOCKED_TYPE = 2;

    @BeforeEach
    void signIn() {
        SimulatedDiscord.setRelationships(Relationship.of(Long.parseLong(FRIEND_ID), FRIEND_TYPE),
                Relationship.of(Long.parseLong(BLOCKED_ID), BLOCKED_TYPE));
        Road.signInInteractively();
        Road.showJoinableActivity();
        Road.advance(Road.PRESENCE_PACE_MILLIS);  // each test's first request goes at once
    }

    @AfterEach
    void leaveNoState() {
        Road.leaveNoState();
    }

    @ParameterizedTest(name = "[{0}] accepted: {1}")
    @CsvSource(nullValues = "NULL", value = {
        "'', false,",
        "NULL, false,",
        "1, true, 1",
        "310000000000000001, true, 310000000000000001",
        "00000000000000000001, true, 1",
        "000000000000000000001, false,",
        "123456789012345678901, false,",
        "18446744073709551615, true, 18446744073709551615",
        "18446744073709551616, false,",
        "99999999999999999999, false,",
        "0, false,",
        "00000000000000000000, false,",
        "+1, false,",
        "-1, false,",
        "' 1', false,",
        "'1 ', false,",
        "12a, false,",
        "0x1F, false,",
        "１, false,",
    })
    void aUserIdIsOneToTwentyDigitsOfANonZeroUnsigned64BitValue(String userId, boolean accepted, String recipient) {
        assertEquals(accepted, SocialSdkBackend.nativeSendActivityInvite(userId));
        List<Map<String, String>> invites = SimulatedDiscord.journal("SendActivityInvite");
        if (accepted) {
            assertEquals(List.of(Map.of("userId", recipient, "content", MESSAGE)), invites);
        } else {
            assertTrue(invites.isEmpty());
        }
    }

    @ParameterizedTest
    @ValueSource(ints = {0, 1, 2, 4, 5, 6})
    void onlyAReadyClientSendsInvites(int clientStatus) {
        assertTrue(SocialSdkBackend.nativeSendActivityInvite(FRIEND_ID));
        Road.pump();  // this outcome waits to be polled
        SimulatedDiscord.forceStatus(clientStatus);
        assertFalse(SocialSdkBackend.nativeSendActivityInvite(FRIEND_ID));
        assertEquals(1, SimulatedDiscord.journal("SendActivityInvite").size());
        assertEquals(SENT, SocialSdkBackend.nativePollInviteResult());
        assertNull(SocialSdkBackend.nativePollInviteResult());
    }

    static Stream<Arguments> outcomes() {
        return Stream.of(
                arguments("a friend", FRIEND_ID, null, SENT),
                arguments("a blocked user", BLOCKED_ID, null, REJECTED),
                arguments("someone unknown", "42", null, REJECTED),
                arguments("a friend while Discord fails", FRIEND_ID, Outcome.failure(Road.NETWORK_ERROR), REJECTED));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("outcomes")
    void theOutcomeIsPolledOnceAfterItArrives(String name, String userId, Outcome scripted, String expected) {
        if (scripted != null) {
            SimulatedDiscord.scriptOutcome("SendActivityInvite", scripted);
        }
        assertTrue(SocialSdkBackend.nativeSendActivityInvite(userId));
        assertNull(SocialSdkBackend.nativePollInviteResult());
        Road.pump();
        assertEquals(expected, SocialSdkBackend.nativePollInviteResult());
        assertNull(SocialSdkBackend.nativePollInviteResult());
    }

    static Stream<Arguments> invitationPairs() {
        return Stream.of(
                arguments("a friend, then a blocked user", FRIEND_ID, BLOCKED_ID, REJECTED),
                arguments("a blocked user, then a friend", BLOCKED_ID, FRIEND_ID, SENT));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("invitationPairs")
    void ofTwoOutcomesBeforeAPollOnlyTheLaterIsKept(String name, String firstInvitee, String secondInvitee,
            String expected) {
        assertTrue(SocialSdkBackend.nativeSendActivityInvite(firstInvitee));
        assertTrue(SocialSdkBackend.nativeSendActivityInvite(secondInvitee));
        Road.pump();
        assertEquals(expected, SocialSdkBackend.nativePollInviteResult());
        assertNull(SocialSdkBackend.nativePollInviteResult());
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("net.quorvane.Velmora.discord.Road#restarts")
    void aWaitingOutcomeIsGoneAfter(String name, Runnable restart) {
        assertTrue(SocialSdkBackend.nativeSendActivityInvite(FRIEND_ID));
        Road.pump();
        restart.run();
        assertNull(SocialSdkBackend.nativePollInviteResult());
    }

    @ParameterizedTest(name = "after {0}")
    @MethodSource("net.quorvane.Velmora.discord.Road#restarts")
    void anOutcomeArrivingAfterItsClientIsGoneIsDropped(String name, Runnable restart) {
        SimulatedDiscord.holdCompletions("SendActivityInvite");
        assertTrue(SocialSdkBackend.nativeSendActivityInvite(FRIEND_ID));
        restart.run();
        SimulatedDiscord.releaseHeld("SendActivityInvite");
        Road.pump();
        assertNull(SocialSdkBackend.nativePollInviteResult());
    }

    static Stream<Arguments> activities() {
        return Stream.of(
                arguments("a party with room and a join secret", "fleet-7", 1, 4, "join-fleet-7", SENT),
                arguments("a party without a maximum", "fleet-7", 3, 0, "join-fleet-7", SENT),
                arguments("a full party", "fleet-7", 4, 4, "join-fleet-7", REJECTED),
                arguments("no party", "", 0, 0, "join-fleet-7", REJECTED),
                arguments("no join secret", "fleet-7", 1, 4, "", REJECTED));
    }

    /** Discord takes an invite only while the activity can be joined. */
    @ParameterizedTest(name = "{0}")
    @MethodSource("activities")
    void anInviteNeedsAJoinableActivity(String name, String partyId, int partySize, int partyMax, String joinSecret,
            String expected) {
        SocialSdkBackend.nativeUpdatePresence("Exploring", "", 0, "", "", "", "", partyId, partySize, partyMax, true,
                joinSecret);
        Road.pump();
        assertTrue(SocialSdkBackend.nativeSendActivityInvite(FRIEND_ID));
        Road.pump();
        assertEquals(expected, SocialSdkBackend.nativePollInviteResult());
    }

    /** The game sets a joinable presence and invites at once: the invite waits for the update to answer. */
    @Test
    void anInviteWaitsForThePresenceUpdateStillInFlight() {
        SocialSdkBackend.nativeClearPresence();
        SocialSdkBackend.nativeUpdatePresence("Exploring", "", 0, "", "", "", "", "fleet-8", 1, 4, true,
                "join-fleet-8");
        assertTrue(SocialSdkBackend.nativeSendActivityInvite(FRIEND_ID));
        assertTrue(SimulatedDiscord.journal("SendActivityInvite").isEmpty(), "the invite went before the update");
        // At Discord's pace, after the clear: the update goes and answers, then the invite goes.
        Road.nextPresenceSlot();
        assertEquals(1, SimulatedDiscord.journal("SendActivityInvite").size());
        Road.pump();
        assertEquals(SENT, SocialSdkBackend.nativePollInviteResult());
    }

    /** A rate-limited update is sent again first; the invite goes once Discord has taken it. */
    @Test
    void anInviteWaitsOutARateLimitedPresenceUpdate() {
        SimulatedDiscord.scriptOutcome("UpdateRichPresence", Outcome.rateLimited(0.05F));
        SocialSdkBackend.nativeUpdatePresence("Exploring", "", 0, "", "", "", "", "fleet-9", 2, 4, true,
                "join-fleet-9");
        assertTrue(SocialSdkBackend.nativeSendActivityInvite(FRIEND_ID));
        Road.pump();  // refused for now
        Road.nextPresenceSlot();  // sent again, after the 50 ms Discord asked for, at its pace
        Road.pump();  // taken: the invite goes
        assertEquals(1, SimulatedDiscord.journal("SendActivityInvite").size());
        assertEquals(3, SimulatedDiscord.journal("UpdateRichPresence").size(),
                "not the joinable activity of the set-up, the refused update and that update again");
        Road.pump();
        assertEquals(SENT, SocialSdkBackend.nativePollInviteResult());
    }

    /**
     * Discord asks the presence to wait longer than a player waits for an
     * invite: the invite goes after five seconds all the same, and its outcome
     * comes within ten.
     */
    @Test
    void anInviteBehindALongRateLimitHasItsOutcomeWithinTenSeconds() {
        SimulatedDiscord.scriptOutcome("UpdateRichPresence", Outcome.rateLimited(30));
        SocialSdkBackend.nativeUpdatePresence("Exploring", "", 0, "", "", "", "", "fleet-9", 2, 4, true,
                "join-fleet-9");
        assertTrue(SocialSdkBackend.nativeSendActivityInvite(FRIEND_ID));
        Road.pump();  // refused for 30 s
        long waited = 0;
        for (; waited < 10_000 && SocialSdkBackend.nativePollInviteResult() == null; waited += 500) {
            Road.advance(500);
            Road.pump();
        }
        assertTrue(waited < 10_000, "the invite had no outcome within ten seconds");
        assertEquals(1, SimulatedDiscord.journal("SendActivityInvite").size());
        assertEquals(2, SimulatedDiscord.journal("UpdateRichPresence").size(), "the presence went during its wait");
    }
}
