package net.quorvane.Velmora.discord.bench;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Objects;
import net.quorvane.Velmora.discord.SocialSdkBackend;

/**
 * The table's rows. Each is built only after its two sides are shown to give
 * the same answer, so a ratio never compares different work.
 */
final class Cases {
    static final int FRIENDS = 2000;

    private static final int SHORT_TEXT = 32;
    private static final int SDK_LOG_LINE = 1024;
    private static final int[] TEXT_SIZES = {SHORT_TEXT, 1024, 32 * 1024, 1024 * 1024};
    // Names, statuses and secrets are no longer; a longer text shows its throughput only.
    private static final int LONGEST_TEXT_WITH_GOAL = 1024;
    // The pump enters the SDK as every SDK call does, under its lock: one
    // uncontended lock and unlock on top of the SDK's own idle check.
    private static final double PUMP_GOAL = 2.5;
    private static final double POLL_GOAL = 3.0;
    // The status is a pointer to its fixed text, read without a lock.
    private static final double STATUS_GOAL = 1.05;
    private static final double FRAME_GOAL = 1.3;
    private static final double FRIENDS_GOAL = 1.2;
    private static final double TEXT_GOAL = 1.10;
    // The baseline makes the string of units decoded beforehand; the library
    // decodes and checks them too, which alone costs about another baseline
    // at 1 KiB and is hidden behind the call's fixed costs at 32 B.
    private static final double DECODED_SHORT_TEXT_GOAL = 1.40;
    private static final double DECODED_KIB_TEXT_GOAL = 2.30;
    // A short text's conversion costs about its fixed parts (the length, the
    // region into a buffer of the library's and the std::string), which
    // GetStringUTFChars does without: the same goal holds it to those parts.
    private static final double TO_UTF8_GOAL = 1.15;
    // Each supplementary character is rewritten from two three-byte halves: at most twice the copy.
    private static final double TO_UTF8_REWRITTEN_GOAL = 2.0;
    private static final String NULL_NATIVE = "empty native returning null";
    private static final String GET_STRING_UTF_CHARS = "GetStringUTFChars + Release";

    private Cases() {}

    /** Every row, in the order of the table; the session must be signed in. */
    static List<Comparison> all() {
        List<Comparison> rows = new ArrayList<>();
        rows.add(pump());
        rows.addAll(emptyPolls());
        int status = prepareText(SocialSdkBackend.nativeSocialStatus());
        rows.add(status(status));
        rows.add(frame(status));
        rows.addAll(friends());
        rows.add(sdkLogLine());
        for (Texts.Mix mix : Texts.Mix.values()) {
            for (int size : TEXT_SIZES) {
                rows.add(conversion(mix, size));
            }
        }
        for (Texts.Mix mix : Texts.Mix.values()) {
            for (int size : TEXT_SIZES) {
                rows.addAll(conversionToUtf8(mix, size));
            }
        }
        return rows;
    }

    private static Comparison pump() {
        return Comparison.withGoal("nativeRunCallbacks, nothing queued", times -> {
            for (int i = 0; i < times; ++i) {
                SocialSdkBackend.nativeRunCallbacks();
            }
            return times;
        }, "empty native", times -> {
            for (int i = 0; i < times; ++i) {
                Baselines.emptyNative();
            }
            return times;
        }, PUMP_GOAL);
    }

    // The baseline answers a String as the polls do, so only the poll's own work differs.
    // Each poll has a loop of its own, so no call in a timed loop is virtual.
    private static List<Comparison> emptyPolls() {
        requireNull(SocialSdkBackend.nativePollJoinSecret());
        requireNull(SocialSdkBackend.nativePollInviteResult());
        requireNull(SocialSdkBackend.nativeTakeRefreshToken());
        Operation joinSecret = times -> {
            long folded = 0;
            for (int i = 0; i < times; ++i) {
                folded += Objects.hashCode(SocialSdkBackend.nativePollJoinSecret());
            }
            return folded;
        };
        Operation inviteResult = times -> {
            long folded = 0;
            for (int i = 0; i < times; ++i) {
                folded += Objects.hashCode(SocialSdkBackend.nativePollInviteResult());
            }
            return folded;
        };
        Operation refreshToken = times -> {
            long folded = 0;
            for (int i = 0; i < times; ++i) {
                folded += Objects.hashCode(SocialSdkBackend.nativeTakeRefreshToken());
            }
            return folded;
        };
        Operation nullNative = times -> {
            long folded = 0;
            for (int i = 0; i < times; ++i) {
                folded += Objects.hashCode(Baselines.nullNative());
            }
            return folded;
        };
        return List.of(
                Comparison.withGoal("nativePollJoinSecret, nothing waiting", joinSecret, NULL_NATIVE, nullNative,
                        POLL_GOAL),
                Comparison.withGoal("nativePollInviteResult, nothing waiting", inviteResult, NULL_NATIVE, nullNative,
                        POLL_GOAL),
                Comparison.withGoal("nativeTakeRefreshToken, nothing waiting", refreshToken, NULL_NATIVE, nullNative,
                        POLL_GOAL));
    }

    private static Comparison status(int statusText) {
        requireEqual(SocialSdkBackend.nativeSocialStatus(), Baselines.bareNewStringUtf(statusText));
        return Comparison.withGoal("nativeSocialStatus", times -> {
            long folded = 0;
            for (int i = 0; i < times; ++i) {
                folded += SocialSdkBackend.nativeSocialStatus().length();
            }
            return folded;
        }, "NewStringUTF of the status", times -> {
            long folded = 0;
            for (int i = 0; i < times; ++i) {
                folded += Baselines.bareNewStringUtf(statusText).length();
            }
            return folded;
        }, STATUS_GOAL);
    }

    // A frame's natives; the four calls besides the status line are matched by empty natives of their shape.
    private static Comparison frame(int statusText) {
        return Comparison.withGoal("frame: pump, status line, three empty polls", times -> {
            long folded = 0;
            for (int i = 0; i < times; ++i) {
                SocialSdkBackend.nativeRunCallbacks();
                folded += SocialSdkBackend.nativeSocialStatus().length();
                folded += Objects.hashCode(SocialSdkBackend.nativePollJoinSecret());
                folded += Objects.hashCode(SocialSdkBackend.nativePollInviteResult());
                folded += Objects.hashCode(SocialSdkBackend.nativeTakeRefreshToken());
            }
            return folded;
        }, "NewStringUTF + 4 empty natives", times -> {
            long folded = 0;
            for (int i = 0; i < times; ++i) {
                Baselines.emptyNative();
                folded += Baselines.bareNewStringUtf(statusText).length();
                folded += Objects.hashCode(Baselines.nullNative());
                folded += Objects.hashCode(Baselines.nullNative());
                folded += Objects.hashCode(Baselines.nullNative());
            }
            return folded;
        }, FRAME_GOAL);
    }

    // The fair floor does the SDK reads the library must do and builds a bare
    // array of the same records; the bare array alone is shown beside it.
    private static List<Comparison> friends() {
        String[] listed = SocialSdkBackend.nativeGetFriends();
        if (listed.length != FRIENDS) {
            throw new IllegalStateException("the library listed " + listed.length + " friends, not " + FRIENDS);
        }
        byte[][] records = Arrays.stream(listed).map(Texts::utf8).toArray(byte[][]::new);
        if (Baselines.prepareRecords(records) != FRIENDS || !Arrays.equals(listed, Baselines.bareStringArray())
                || !Arrays.equals(listed, Baselines.sdkReadsAndBareStringArray())) {
            throw new IllegalStateException("a bare array differs from the library's");
        }
        Operation library = times -> {
            long folded = 0;
            for (int i = 0; i < times; ++i) {
                folded += SocialSdkBackend.nativeGetFriends().length;
            }
            return folded;
        };
        String name = "nativeGetFriends, " + FRIENDS + " ASCII friends";
        return List.of(
                Comparison.withGoal(name, library, "SDK reads + bare String[" + FRIENDS + "]", times -> {
                    long folded = 0;
                    for (int i = 0; i < times; ++i) {
                        folded += Baselines.sdkReadsAndBareStringArray().length;
                    }
                    return folded;
                }, FRIENDS_GOAL),
                Comparison.shown(name, library, "bare String[" + FRIENDS + "]", times -> {
                    long folded = 0;
                    for (int i = 0; i < times; ++i) {
                        folded += Baselines.bareStringArray().length;
                    }
                    return folded;
                }));
    }

    // A 1 KiB line of the SDK's HTTP log, with field names and no secret: the
    // common line, searched whole by both passes and forwarded unchanged.
    private static Comparison sdkLogLine() {
        StringBuilder line = new StringBuilder();
        while (line.length() < SDK_LOG_LINE) {
            line.append("GET /api/v10/users/@me/relationships 200 OK in 84 ms; expires_in=604800 {\"token_type\": ")
                    .append("\"Bearer\", \"scope\": \"openid sdk.social_layer_presence\", \"bucket\": \"a4f9c1\"} ");
        }
        byte[] logged = Texts.utf8(line.substring(0, SDK_LOG_LINE));
        Baselines.prepareSdkLogLine(logged);
        Baselines.forwardSdkLogLine();
        if (!Arrays.equals(logged, Baselines.handedSdkLogLine())) {
            throw new IllegalStateException("forwarding changed a line without a secret");
        }
        return Comparison.shown("forward a 1 KiB SDK log line", times -> {
            long folded = 0;
            for (int i = 0; i < times; ++i) {
                folded += Baselines.forwardSdkLogLine();
            }
            return folded;
        }, "memcpy of it", times -> {
            long folded = 0;
            for (int i = 0; i < times; ++i) {
                folded += Baselines.copySdkLogLine();
            }
            return folded;
        });
    }

    private static Comparison conversion(Texts.Mix mix, int size) {
        String expected = Texts.of(mix, size);
        int text = prepareText(expected);
        Operation library = times -> {
            long folded = 0;
            for (int i = 0; i < times; ++i) {
                folded += Baselines.libraryToJavaUtf16(text).length();
            }
            return folded;
        };
        String name = "toJavaUtf16, " + mix.label + ", " + sizeLabel(size);
        requireEqual(expected, Baselines.libraryToJavaUtf16(text));
        if (Texts.needsDecoding(expected)) {
            requireEqual(expected, Baselines.bareNewString(text));
            return textRow(name, library, "NewString of decoded units", times -> {
                long folded = 0;
                for (int i = 0; i < times; ++i) {
                    folded += Baselines.bareNewString(text).length();
                }
                return folded;
            }, size, size == SHORT_TEXT ? DECODED_SHORT_TEXT_GOAL : DECODED_KIB_TEXT_GOAL);
        }
        requireEqual(expected, Baselines.bareNewStringUtf(text));
        return textRow(name, library, "NewStringUTF", times -> {
            long folded = 0;
            for (int i = 0; i < times; ++i) {
                folded += Baselines.bareNewStringUtf(text).length();
            }
            return folded;
        }, size, TEXT_GOAL);
    }

    // The baseline copies the JVM's modified UTF-8, which is the same bytes unless
    // the text holds a supplementary character or U+0000; those the library
    // rewrites. A short text that needs no rewriting is held to the floor of
    // what any conversion with jstrToUtf8's guarantees must do (the length, a
    // region into a buffer of the library's, a std::string of it), and shown
    // beside GetStringUTFChars.
    private static List<Comparison> conversionToUtf8(Texts.Mix mix, int size) {
        String text = Texts.of(mix, size);
        if (!Arrays.equals(Texts.utf8(text), Baselines.libraryJstrToUtf8Bytes(text))) {
            throw new IllegalStateException("jstrToUtf8 made other bytes than the text's UTF-8");
        }
        String name = "jstrToUtf8, " + mix.label + ", " + sizeLabel(size);
        Operation library = times -> {
            long folded = 0;
            for (int i = 0; i < times; ++i) {
                folded += Baselines.libraryJstrToUtf8(text);
            }
            return folded;
        };
        if (size == SHORT_TEXT && !Texts.needsDecoding(text)) {
            if (Baselines.bareRegionToString(text) != Texts.utf8(text).length) {
                throw new IllegalStateException("the region made another size than the text's UTF-8");
            }
            Operation floor = times -> {
                long folded = 0;
                for (int i = 0; i < times; ++i) {
                    folded += Baselines.bareRegionToString(text);
                }
                return folded;
            };
            return List.of(Comparison.withGoal(name, library, "length, region, std::string", floor, TO_UTF8_GOAL),
                    Comparison.shown(name, library, GET_STRING_UTF_CHARS, getStringUtfChars(text)));
        }
        return List.of(textRow(name, library, GET_STRING_UTF_CHARS, getStringUtfChars(text), size,
                Texts.needsDecoding(text) ? TO_UTF8_REWRITTEN_GOAL : TO_UTF8_GOAL));
    }

    private static Operation getStringUtfChars(String text) {
        return times -> {
            long folded = 0;
            for (int i = 0; i < times; ++i) {
                folded += Baselines.bareGetStringUtfChars(text);
            }
            return folded;
        };
    }

    private static Comparison textRow(String name, Operation library, String baselineName, Operation baseline,
            int size, double goal) {
        if (size <= LONGEST_TEXT_WITH_GOAL) {
            return Comparison.withGoal(name, library, baselineName, baseline, goal);
        }
        return Comparison.throughput(name, library, baselineName, baseline, size);
    }

    private static int prepareText(String text) {
        return Baselines.prepareText(Texts.utf8(text), text.toCharArray());
    }

    private static String sizeLabel(int bytes) {
        if (bytes >= 1024 * 1024) {
            return bytes / (1024 * 1024) + " MiB";
        }
        return bytes >= 1024 ? bytes / 1024 + " KiB" : bytes + " B";
    }

    private static void requireNull(String polled) {
        if (polled != null) {
            throw new IllegalStateException("a poll found something waiting");
        }
    }

    private static void requireEqual(String expected, String made) {
        if (!expected.equals(made)) {
            throw new IllegalStateException("two sides of a row made different strings");
        }
    }
}
