package net.quorvane.Velmora.discord;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.List;
import java.util.regex.Pattern;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord;
import org.junit.jupiter.api.Test;

/**
 * The SDK's own warnings as the game's diagnostic stream shows them: every
 * shape a secret takes in an SDK's HTTP and token logs blanked, the rest of
 * the line as it came; and a secret the library handled blanked where it
 * comes in no shape, as the rest of a token wrapped onto the next line.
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
            new Shape("body=grant_type%3Drefresh_token%26refresh_token%3DRT-enc%26client_id%3D42",
                    "body=grant_type%3Drefresh_token%26refresh_token%3D******%26client_id%3D42"),
            new Shape("{\"msg\":\"{\\\"b\\\":\\\"{\\\\\\\"refresh_token\\\\\\\": \\\\\\\"RT-2\\\\\\\"}\\\"}\"}",
                    "{\"msg\":\"{\\\"b\\\":\\\"{\\\\\\\"refresh_token\\\\\\\": \\\\\\\"****\\\\\\\"}\\\"}\"}"),
            new Shape("oauth2.refresh_token=RT-dot expires_in=604800", "oauth2.refresh_token=****** expires_in=604800"),
            new Shape("refresh_token='RT-q1' scope='openid'", "refresh_token='*****' scope='openid'"),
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

    private static final String WRAPPED_REQUEST = "POST /api/oauth2/token grant_type=refresh_token&refresh_token=";
    private static final String WRAPPED_REST = "&client_id=42";

    /**
     * Signs in, then logs a refresh request whose body an SDK wrapped onto
     * two lines, with the refresh token the game was handed, split in two.
     */
    static final class LogAWrappedBody {
        public static void main(String[] args) {
            Road.signInInteractively();
            String token = Road.takeRefreshToken();
            assertTrue(token != null && token.length() >= 24, "sign-in handed over no token to split");
            int half = token.length() / 2;
            SimulatedDiscord.emitLog(WRAPPED_REQUEST + token.substring(0, half), WARNING, false);
            SimulatedDiscord.emitLog(token.substring(half) + WRAPPED_REST, WARNING, false);
            Road.leaveNoState();
        }
    }

    @Test
    void theRestOfATokenWrappedOntoTheNextLineIsBlankedToo() throws Exception {
        Pattern forwarded = Pattern.compile(Pattern.quote("[DiscordSDK] " + WRAPPED_REQUEST) + "\\*{12,}\n"
                + Pattern.quote("[DiscordSDK] ") + "\\*{12,}" + Pattern.quote(WRAPPED_REST) + "\n");
        // Matched, never shown: a failure would otherwise print the token.
        assertTrue(forwarded.matcher(ChildJvm.diagnosticsOf(LogAWrappedBody.class)).matches(),
                "the wrapped lines were not forwarded with the whole token blanked");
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
