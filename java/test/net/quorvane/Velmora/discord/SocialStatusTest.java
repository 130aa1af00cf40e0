package net.quorvane.Velmora.discord;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.params.provider.Arguments.arguments;

import java.lang.reflect.Field;
import java.util.EnumSet;
import java.util.Map;
import java.util.Set;
import java.util.TreeMap;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord.Outcome;
import net.quorvane.Velmora.discord.texts.GameTexts;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;
import org.junit.jupiter.params.provider.NullSource;
import org.junit.jupiter.params.provider.ValueSource;

/**
 * The constants of the status line and of an invite's outcome: one for each
 * text the library can show, and what each tells the game agrees with what
 * the library then does.
 */
class SocialStatusTest {
    /** Rounds of time passing and a frame, enough for any retry or reconnect of these roads to come due. */
    private static final int ROUNDS_FOR_WORK_UNDER_WAY = 10;

    @AfterEach
    void leaveNoState() {
        Road.leaveNoState();
    }

    /** GameTexts' constants of one kind of text, by name: the build writes them from the library's headers. */
    private static Map<String, String> headerTexts(Set<String> kind) throws IllegalAccessException {
        Map<String, String> byName = new TreeMap<>();
        for (Field field : GameTexts.class.getFields()) {
            if (field.getType() == String.class && kind.contains((String) field.get(null))) {
                byName.put(field.getName(), (String) field.get(null));
            }
        }
        assertEquals(kind.size(), byName.size());
        return byName;
    }

    @Test
    void everyStatusLineHasTheConstantNamedAfterItAndEveryConstantALine() throws IllegalAccessException {
        Map<String, String> lines = headerTexts(GameTexts.STATUS_LINES);
        Map<String, String> constants = new TreeMap<>();
        for (SocialStatus status : SocialStatus.values()) {
            if (status != SocialStatus.UNKNOWN) {
                constants.put(status.name(), status.text());
                assertSame(status, SocialStatus.of(status.text()));
            }
        }
        assertEquals(lines, constants);
    }

    @Test
    void everyInviteOutcomeHasItsConstantAndEveryConstantAnOutcome() throws IllegalAccessException {
        Map<String, String> outcomes = headerTexts(GameTexts.INVITE_OUTCOMES);
        Map<String, String> constants = new TreeMap<>();
        for (InviteOutcome outcome : InviteOutcome.values()) {
            if (outcome != InviteOutcome.UNKNOWN) {
                constants.put("INVITE_" + outcome.name(), outcome.text());
                assertSame(outcome, InviteOutcome.of(outcome.text()));
            }
        }
        assertEquals(outcomes, constants);
    }

    @ParameterizedTest
    @NullSource
    @ValueSource(strings = {"", "connected to discord", "Connected to Discord ", "Discord sent the activity invite"})
    void anyOtherStatusLineIsUnknownAndTellsNothing(String shown) {
        SocialStatus status = SocialStatus.of(shown);
        assertSame(SocialStatus.UNKNOWN, status);
        assertNull(status.text());
        assertFalse(status.offersConnect() || status.isUnderWay() || status.isFailure() || status.isConnected());
    }

    @ParameterizedTest
    @NullSource
    @ValueSource(strings = {"", "Discord sent the activity invite.", "Connected to Discord"})
    void anyOtherInviteOutcomeIsUnknown(String polled) {
        assertSame(InviteOutcome.UNKNOWN, InviteOutcome.of(polled));
        assertNull(InviteOutcome.UNKNOWN.text());
    }

    @Test
    void theInviteOutcomesAreTheOnesTheLibraryReports() {
        SimulatedDiscord.setRelationships(
                SimulatedDiscord.Relationship.of(42, SimulatedDiscord.RelationshipType.FRIEND));
        Road.signInInteractively();
        Road.showJoinableActivity();
        assertTrue(SocialSdkBackend.nativeSendActivityInvite("42"));
        Road.pump();
        assertSame(InviteOutcome.SENT, InviteOutcome.of(SocialSdkBackend.nativePollInviteResult()));

        assertTrue(SocialSdkBackend.nativeSendActivityInvite("43"));  // no friend of the player's
        Road.pump();
        assertSame(InviteOutcome.REJECTED, InviteOutcome.of(SocialSdkBackend.nativePollInviteResult()));
    }

    /** A way to each status line by name, whether it tells of a failure, and the way there. */
    static Stream<Arguments> roads() {
        return Stream.of(
                arguments(SocialStatus.NOT_SIGNED_IN, "no client yet", false, (Runnable) () -> {}),
                arguments(SocialStatus.AUTHORIZATION_REQUIRED, "a first start", false, (Runnable) Road::init),
                arguments(SocialStatus.RESTORING, "a start with a saved session", false,
                        (Runnable) () -> Road.init(SimulatedDiscord.mintRefreshToken())),
                arguments(SocialStatus.CONNECTED, "a sign-in", false, (Runnable) Road::signInInteractively),
                arguments(SocialStatus.RECONNECTING, "the network drops for a second", false, (Runnable) () -> {
                    Road.signInInteractively();
                    SimulatedDiscord.networkDownFor(1_000);
                    Road.pump();
                }),
                arguments(SocialStatus.DISCONNECTED, "a disconnect before the sign-in", true, (Runnable) () -> {
                    Road.init();
                    SimulatedDiscord.queueStatus(Road.CLIENT_DISCONNECTED);
                    Road.pump();
                }),
                arguments(SocialStatus.OPENING_AUTHORIZATION, "the player closed Discord's window", false,
                        (Runnable) () -> {
                            SimulatedDiscord.scriptOutcome("Authorize", Outcome.unanswered());
                            Road.init();
                            assertTrue(SocialSdkBackend.nativeAuthorize());
                        }),
                arguments(SocialStatus.AUTHORIZATION_COULD_NOT_START, "the authorization throws", true,
                        (Runnable) () -> {
                            Road.init();
                            SimulatedDiscord.scriptFault("Authorize", 1);
                            assertFalse(SocialSdkBackend.nativeAuthorize());
                        }),
                arguments(SocialStatus.AUTHORIZATION_FAILED, "the player declines", true,
                        signInMeeting("Authorize", Outcome.failure(Road.AUTHORIZATION_FAILED), 1)),
                arguments(SocialStatus.EXCHANGING_CODE, "the player approved", false,
                        signInMeeting("Authorize", Outcome.healthy(), 1)),
                arguments(SocialStatus.EXCHANGE_FAILED, "Discord refuses the code", true,
                        signInMeeting("GetToken", Outcome.invalidGrant(), 2)),
                arguments(SocialStatus.SESSION_EXPIRED, "Discord refuses the saved session", true,
                        restoreMeeting(Outcome.invalidGrant())),
                arguments(SocialStatus.CONNECTING, "Discord took the token", false,
                        signInMeeting("UpdateToken", Outcome.healthy(), 3)),
                arguments(SocialStatus.TOKEN_UPDATE_FAILED, "the client refuses the token", true,
                        signInMeeting("UpdateToken", Outcome.failure(Road.AUTHORIZATION_FAILED), 3)),
                arguments(SocialStatus.UNREACHABLE, "the network is down for the restore", true,
                        restoreMeeting(Outcome.offline())));
    }

    /** A sign-in whose next completion of op is outcome, pumped this many times. */
    private static Runnable signInMeeting(String op, Outcome outcome, int pumps) {
        return () -> {
            SimulatedDiscord.scriptOutcome(op, outcome);
            Road.init();
            assertTrue(SocialSdkBackend.nativeAuthorize());
            Road.pump(pumps);
        };
    }

    /** A restore of a saved session whose refresh meets outcome. */
    private static Runnable restoreMeeting(Outcome outcome) {
        return () -> {
            SimulatedDiscord.scriptOutcome("RefreshToken", outcome);
            Road.init(SimulatedDiscord.mintRefreshToken());
            Road.pump();
        };
    }

    @Test
    void everyConstantButUnknownHasARoad() {
        Set<SocialStatus> reached = roads().map(road -> (SocialStatus) road.get()[0]).collect(Collectors.toSet());
        assertEquals(EnumSet.complementOf(EnumSet.of(SocialStatus.UNKNOWN)), reached,
                "a status line with no road here: add one, with what it tells the game");
    }

    /** Whether the line changes with nothing but time passing and frames, Discord healthy meanwhile. */
    private static boolean movesOnByItself(SocialStatus from) {
        for (int round = 0; round < ROUNDS_FOR_WORK_UNDER_WAY; ++round) {
            Road.advance(Road.FIRST_RETRY_MILLIS);
            Road.pump();
            if (SocialStatus.of(Road.status()) != from) {
                return true;
            }
        }
        return false;
    }

    @ParameterizedTest(name = "{1}: {0}")
    @MethodSource("roads")
    void whatTheConstantTellsIsWhatTheLibraryDoes(SocialStatus expected, String road, boolean failure,
            Runnable reach) {
        reach.run();
        SocialStatus status = SocialStatus.of(Road.status());
        assertSame(expected, status);
        assertEquals(failure, status.isFailure(), "whether the line tells of a failure");

        if (status.isConnected()) {
            Road.showDetails("Exploring");
            Road.pump();
            assertEquals("Exploring", Road.shownDetails(), "Discord does not show the presence while connected");
        }
        assertEquals(status.isUnderWay(), movesOnByItself(status), "whether the line moves on by itself");
        // A line that offers Connect is never under way, so it still stands.
        if (status.offersConnect()) {
            assertTrue(SocialSdkBackend.nativeAuthorize(), "Connect is offered, but starts no sign-in");
            Road.assertStatus(SocialStatus.OPENING_AUTHORIZATION.text());
        }
    }

    @Test
    void beforeAnyStartConnectStartsNothing() {
        assertSame(SocialStatus.NOT_SIGNED_IN, SocialStatus.of(Road.status()));
        assertFalse(SocialSdkBackend.nativeAuthorize());
    }
}
