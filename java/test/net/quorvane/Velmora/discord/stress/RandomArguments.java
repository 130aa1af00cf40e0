package net.quorvane.Velmora.discord.stress;

import java.util.List;
import java.util.Random;

/** Arguments a game may pass, valid or not, null included. */
final class RandomArguments {
    private static final List<String> TEXTS = List.of(
            "",
            "x",
            "Exploring the rift",
            "\u00e9",
            "\uD800!", // a lone surrogate, as Java allows
            "\uD83D\uDE00 grin",
            "tab\tand\nline",
            "a".repeat(3000));

    private static final List<String> USER_IDS = List.of(
            "310000000000000001", // a friend
            "310000000000000002",
            "310000000000000004", // blocked: the SDK rejects it
            "0",
            "",
            "abc",
            "18446744073709551615",
            "18446744073709551616",
            "000000000000000000001",
            "+1",
            " 1",
            "\uFF11");

    private RandomArguments() {}

    static String text(Random random) {
        int pick = random.nextInt(TEXTS.size() + 1);
        return pick == TEXTS.size() ? null : TEXTS.get(pick);
    }

    static String userId(Random random) {
        int pick = random.nextInt(USER_IDS.size() + 1);
        return pick == USER_IDS.size() ? null : USER_IDS.get(pick);
    }
}
