package net.quorvane.Velmora.discord;

import static org.junit.jupiter.api.Assertions.assertEquals;

import java.util.List;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord;
import org.junit.jupiter.api.Test;

/**
 * The SDK's own warnings as the game's diagnostic stream shows them: every
 * shape a secret takes in an SDK's HTTP and token logs blanked, the rest of
 * the line as it came.
 */
class SdkLogTest {
    private static final int WARNING = 3;

    /** A line the SDK logs, and the line the library forwards. */
    private record Shape(String logged, String forwarded) {}

    private static final List<Shape> SHAPES = List.of(
            new Shape("Authorization: Bearer abc.DEF-123 sent", "Authorization: Bearer *********** sent"),
            new Shape("Authorization:\tBearer\tT0k3n", "Authorization:\tBearer\t*****"),
            new Shape("Authorization: Basic dXNlcjpwYXNz", "Authorization: Basic ************"),
            new Shape("{\"access_token\": \"AT1\", \"token_type\": \"Bearer\", \"refresh_token\":\"RT22\"}",
                    "{\"access_token\": \"***\", \"token_type\": \"Bearer\", \"refresh_token\":\"****\"}"),
            new Shape("response body=\"{\\\"access_token\\\":\\\"AT-9\\\"}\" ok",
                    "response body=\"{\\\"access_token\\\":\\\"****\\\"}\" ok"),
            new Shape("grant_type=authorization_code&code=C0DE&code_verifier=V-3r.1~f&client_id=42",
                    "grant_type=authorization_code&code=****&code_verifier=********&client_id=42"),
            new Shape("refresh_token: RT-77 rotated", "refresh_token: ***** rotated"),
            new Shape("{\"accessToken\":\"AT\",\"idToken\":\"IT\",\"clientSecret\":\"CS\"}",
                    "{\"accessToken\":\"**\",\"idToken\":\"**\",\"clientSecret\":\"**\"}"),
            new Shape("{\"refresh_token\":\"ab\\\"cd\",\"scope\":\"s\"}", "{\"refresh_token\":\"******\",\"scope\":\"s\"}"),
            new Shape("token=T0K&token_type=Bearer", "token=***&token_type=Bearer"),
            new Shape("Connection to the gateway lost; reconnecting in 5 s",
                    "Connection to the gateway lost; reconnecting in 5 s"));

    /** Logs every shape through the client's log callback, in a JVM whose standard error the test reads. */
    static final class LogEveryShape {
        public static void main(String[] args) {
            Road.init();
            for (Shape shape : SHAPES) {
                SimulatedDiscord.emitLog(shape.logged(), WARNING, false);
            }
            Road.leaveNoState();
        }
    }

    @Test
    void everyShapeOfASecretIsBlankedAndTheRestForwarded() throws Exception {
        StringBuilder expected = new StringBuilder();
        for (Shape shape : SHAPES) {
            expected.append("[DiscordSDK] ").append(shape.forwarded()).append('\n');
        }
        assertEquals(expected.toString(), ChildJvm.diagnosticsOf(LogEveryShape.class));
    }
}
