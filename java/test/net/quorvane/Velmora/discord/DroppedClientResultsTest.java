package net.quorvane.Velmora.discord;

import static net.quorvane.Velmora.discord.Road.APP_ID;
import static net.quorvane.Velmora.discord.Road.LAUNCH_COMMAND;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.params.provider.Arguments.arguments;

import java.util.Objects;
import java.util.stream.Stream;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord.Outcome;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * Results that arrive for a client the game already stopped or replaced, as
 * a real SDK ends a dropped client's requests (ErrorType ClientDestroyed) or
 * a server that already answered delivers its answer anyway: they change
 * nothing the game sees, except that a refresh token Discord issued still
 * reaches the game.
 */
class DroppedClientResultsTest {
    private static final int CLIENT_DESTROYED = 5;  // the SDK's ErrorType number

    @AfterEach
    void leaveNoState() {
        Road.leaveNoState();
    }

    private static Outcome destroyed() {
        return Outcome.failure(CLIENT_DESTROYED);
    }

    static Stream<Arguments> lateFailures() {
        return Stream.of(
                arguments("an authorization, then a new start", (Runnable) () -> {
                    SimulatedDiscord.scriptOutcome("Authorize", destroyed());
                    Road.init();
                    assertTrue(SocialSdkBackend.nativeAuthorize());
                }, (Runnable) Road::init, Road.AUTHORIZATION_REQUIRED),
                // The shutdown's own pump answers the authorization and sends the code exchange.
                arguments("an authorization, then a shutdown", (Runnable) () -> {
                    SimulatedDiscord.scriptOutcome("GetToken", destroyed());
                    Road.init();
                    assertTrue(SocialSdkBackend.nativeAuthorize());
                }, (Runnable) SocialSdkBackend::nativeShutdown, Road.NOT_SIGNED_IN),
                arguments("a code exchange, then a new start", (Runnable) () -> {
                    SimulatedDiscord.scriptOutcome("GetToken", destroyed());
                    Road.init();
                    assertTrue(SocialSdkBackend.nativeAuthorize());
                    Road.pump();
                }, (Runnable) Road::init, Road.AUTHORIZATION_REQUIRED),
                arguments("a restore, then a start without a saved session", (Runnable) () -> {
                    SimulatedDiscord.scriptOutcome("RefreshToken", destroyed());
                    Road.init(SimulatedDiscord.mintRefreshToken());
                }, (Runnable) Road::init, Road.AUTHORIZATION_REQUIRED),
                // Held past the shutdown's own pump.
                arguments("a restore, then a shutdown", (Runnable) () -> {
                    SimulatedDiscord.scriptOutcome("RefreshToken", destroyed());
                    SimulatedDiscord.holdCompletions("RefreshToken");
                    Road.init(SimulatedDiscord.mintRefreshToken());
                }, (Runnable) () -> {
                    SocialSdkBackend.nativeShutdown();
                    SimulatedDiscord.releaseHeld("RefreshToken");
                }, Road.NOT_SIGNED_IN),
                arguments("a token update, then a new start", (Runnable) () -> {
                    SimulatedDiscord.scriptOutcome("UpdateToken", destroyed());
                    Road.init(SimulatedDiscord.mintRefreshToken());
                    Road.pump();
                }, (Runnable) Road::init, Road.AUTHORIZATION_REQUIRED));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("lateFailures")
    void aDroppedClientsLateFailureLeavesTheStatusLineAndTheSignInAlone(String name, Runnable signIn,
            Runnable restart, String restartStatus) {
        signIn.run();
        restart.run();
        Road.pump(Road.AUTHORIZE_PUMPS);
        Road.assertStatus(restartStatus);
        if (restartStatus.equals(Road.NOT_SIGNED_IN)) {
            assertFalse(SocialSdkBackend.nativeAuthorize());
        } else {
            Road.authorizeAndConnect();
        }
    }

    /** The game restarts its Discord set-up quickly, the same saved session both times. */
    @Test
    void aReplacedRestoresLateFailureLeavesTheNextRestoreInFlight() {
        String saved = SimulatedDiscord.mintRefreshToken();
        SimulatedDiscord.scriptOutcome("RefreshToken", destroyed());  // the first refresh only
        Road.init(saved);
        Road.init(saved);
        Road.pump();  // the first refresh's failure, then the second's answer
        Road.assertStatus(Road.RESTORING);
        assertFalse(SocialSdkBackend.nativeAuthorize(), "a sign-in started while the second restore runs");
        Road.pump(Road.RESTORE_PUMPS - 1);
        Road.assertStatus(Road.CONNECTED_TEXT);
    }

    static Stream<Arguments> restoresAnsweredAfterTheirClient() {
        return Stream.of(
                arguments("a second start with the same saved session", (Runnable) null),
                arguments("a shutdown", (Runnable) SocialSdkBackend::nativeShutdown));
    }

    /**
     * The first refresh is answered after its client is gone: Discord has
     * spent the saved token and issued a new one. A game that follows the
     * README's frame loop still ends up storing a token that restores.
     */
    @ParameterizedTest(name = "{0}")
    @MethodSource("restoresAnsweredAfterTheirClient")
    void aRefreshTokenIssuedToADroppedClientStillReachesTheGame(String name, Runnable stop) {
        StoringGame game = new StoringGame(SimulatedDiscord.mintRefreshToken());
        SimulatedDiscord.scriptOutcome("RefreshToken", Outcome.healthy().deliverAfterDrop());
        game.start();
        if (stop == null) {
            game.start();  // before the first frame
        } else {
            stop.run();
        }
        game.frames(Road.RESTORE_PUMPS);
        assertNotNull(game.stored, "the game lost its only saved session");

        SocialSdkBackend.nativeShutdown();
        game.start();
        game.frames(Road.RESTORE_PUMPS);
        Road.assertStatus(Road.CONNECTED_TEXT);
    }

    /** The README's frame loop around a stored refresh token. */
    private static final class StoringGame {
        String stored;
        private String handedToInit;

        StoringGame(String stored) {
            this.stored = stored;
        }

        void start() {
            handedToInit = stored;
            assertTrue(SocialSdkBackend.nativeInit(APP_ID, LAUNCH_COMMAND, stored));
        }

        void frames(int count) {
            for (int frame = 0; frame < count; ++frame) {
                Road.pump();
                String token = SocialSdkBackend.nativeTakeRefreshToken();
                if (token != null) {
                    stored = token;
                }
                // Only the token it started with is known to be spent.
                if (Road.SESSION_EXPIRED.equals(Road.status()) && Objects.equals(stored, handedToInit)) {
                    stored = null;
                }
            }
        }
    }
}
