package net.quorvane.Velmora.discord.testing;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.stream.Stream;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.MethodSource;

/** The conversion table the C++ tests run against the fake JNIEnv, here in a real JVM. */
class ConversionTableTest {
    private static final String INVALID_UNICODE = "[invalid Unicode]";
    private static final String ARROW = " => ";

    record Case(int line, String routine, String input, String output) {
        @Override
        public String toString() {
            return "conversion_cases.txt:" + line + " " + routine + " " + input + ARROW + output;
        }
    }

    static Stream<Case> toJavaUtf16Cases() throws IOException {
        return casesOf("toJavaUtf16");
    }

    static Stream<Case> jstrToUtf8Cases() throws IOException {
        return casesOf("jstrToUtf8");
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("toJavaUtf16Cases")
    void toJavaUtf16MakesTheListedString(Case entry) {
        String made = Conversions.toJavaUtf16(bytes(entry.input()));
        assertNotNull(made);
        String expected = entry.output().equals("invalid") ? INVALID_UNICODE : chars(entry.output());
        assertArrayEquals(expected.toCharArray(), made.toCharArray());
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("jstrToUtf8Cases")
    void jstrToUtf8ReadsTheListedBytes(Case entry) {
        String text = entry.input().equals("null") ? null : chars(entry.input());
        assertArrayEquals(bytes(entry.output()), Conversions.jstrToUtf8(text));
    }

    private static Stream<Case> casesOf(String routine) throws IOException {
        Path table = Path.of(System.getProperty("velmora.conversionCases"));
        List<String> lines = Files.readAllLines(table, StandardCharsets.UTF_8);
        List<Case> cases = new ArrayList<>();
        for (int at = 0; at < lines.size(); ++at) {
            String text = lines.get(at);
            if (text.isEmpty() || text.startsWith("#")) {
                continue;
            }
            int space = text.indexOf(' ');
            int arrow = text.indexOf(ARROW);
            if (space < 0 || arrow < space) {
                throw new IllegalArgumentException("conversion_cases.txt:" + (at + 1) + ": not '<routine> <in> => <out>'");
            }
            if (text.substring(0, space).equals(routine)) {
                cases.add(new Case(at + 1, routine, text.substring(space + 1, arrow),
                        text.substring(arrow + ARROW.length())));
            }
        }
        return cases.stream();
    }

    private static List<Integer> hex(String field) {
        List<Integer> values = new ArrayList<>();
        for (String token : field.trim().split(" +")) {
            if (!token.equals("empty")) {
                values.add(Integer.parseInt(token, 16));
            }
        }
        return values;
    }

    private static byte[] bytes(String field) {
        List<Integer> values = hex(field);
        byte[] bytes = new byte[values.size()];
        for (int at = 0; at < bytes.length; ++at) {
            bytes[at] = (byte) (int) values.get(at);
        }
        return bytes;
    }

    private static String chars(String field) {
        StringBuilder chars = new StringBuilder();
        for (int unit : hex(field)) {
            chars.append((char) unit);
        }
        return chars.toString();
    }
}
