package net.quorvane.Velmora.discord.bench;

import java.nio.charset.StandardCharsets;
import java.util.Random;

/** The texts the conversions are timed on: a mix of characters, cut to an exact size in UTF-8. */
final class Texts {
    private Texts() {}

    /**
     * What a text is made of: the first word, which shows the mix even in the
     * shortest text, then words picked at random, each followed by a space.
     */
    enum Mix {
        ASCII("ASCII", "Traders reach the outer ring; fleet waits at dock 7 and the Guild votes tonight"),
        LATIN("Latin", "Ça va, Zoë? Señor Müller läuft über die Brücke à Orléans, naïve façade smörgåsbord"),
        CJK("CJK", "第7艦隊が 銀河の交易所で 待機中。 玩家们 正在集结， 准备出发！ 星図を 更新しました"),
        EMOJI("emoji", "🎉 Party up, dragons 🐉 at dawn 🚀 GG 👍 see you 😀 at the gate");

        final String label;
        final String[] words;

        Mix(String label, String sentence) {
            this.label = label;
            this.words = sentence.split(" ");
        }
    }

    /**
     * Exactly byteCount bytes of UTF-8: whole characters of the mix's words,
     * then ASCII to fill the rest. The choice is seeded, so every run
     * times the same text, and irregular, so no branch predictor learns a
     * short period that real text does not have.
     */
    static String of(Mix mix, int byteCount) {
        Random random = new Random(mix.ordinal() * 1_000_003L + byteCount);
        StringBuilder text = new StringBuilder();
        int bytes = 0;
        for (String word = mix.words[0] + " ";; word = mix.words[random.nextInt(mix.words.length)] + " ") {
            for (int at = 0; at < word.length(); at += Character.charCount(word.codePointAt(at))) {
                int codePoint = word.codePointAt(at);
                int length = utf8Length(codePoint);
                if (bytes + length > byteCount) {
                    return text.append(".".repeat(byteCount - bytes)).toString();
                }
                text.appendCodePoint(codePoint);
                bytes += length;
            }
        }
    }

    static byte[] utf8(String text) {
        return text.getBytes(StandardCharsets.UTF_8);
    }

    /** Whether the text's UTF-8 is not its modified UTF-8: a zero byte or a 4-byte sequence. */
    static boolean needsDecoding(String text) {
        return text.codePoints().anyMatch(codePoint -> codePoint == 0 || codePoint > 0xFFFF);
    }

    private static int utf8Length(int codePoint) {
        if (codePoint < 0x80) {
            return 1;
        }
        if (codePoint < 0x800) {
            return 2;
        }
        return codePoint < 0x10000 ? 3 : 4;
    }
}
