package net.quorvane.Velmora.demo;

import java.io.FileDescriptor;
import java.io.FileOutputStream;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Collection;
import java.util.List;

/**
 * What the demo prints: one line per event, with the frame it happened in and
 * who acted. Every line is kept, so the demo can prove at its end that none
 * showed a token.
 */
final class Transcript {
    /** Who a line is about. */
    enum Actor {
        GAME("game"),
        PLAYER("player"),
        DISCORD("discord"),
        STATUS("status"),
        STORE("store");

        private final String label;

        Actor(String label) {
            this.label = label;
        }
    }

    private static final String EVENT_FORMAT = "%6s  %-8s %s";
    private static final String DETAIL_INDENT = String.format(EVENT_FORMAT, "", "", "  ");

    // Display names are UTF-8 whatever the locale of the terminal.
    private final PrintStream out =
            new PrintStream(new FileOutputStream(FileDescriptor.out), true, StandardCharsets.UTF_8);
    private final List<String> printed = new ArrayList<>();
    private long frame;

    /** The frame the following lines belong to. */
    void atFrame(long frameNumber) {
        frame = frameNumber;
    }

    void text(String line) {
        print(line);
    }

    void heading(String name, String title) {
        print("");
        print("== " + name + ": " + title + " ==");
        print(String.format(EVENT_FORMAT, "frame", "who", "what"));
    }

    void event(Actor actor, String what) {
        print(String.format(EVENT_FORMAT, frame, actor.label, what));
    }

    /** A line that belongs to the event above it. */
    void detail(String line) {
        print(DETAIL_INDENT + line);
    }

    /** Rows under a header, every column as wide as its widest cell on screen. */
    void table(List<String> header, List<List<String>> rows) {
        int[] widths = new int[header.size()];
        List<List<String>> allRows = new ArrayList<>();
        allRows.add(header);
        allRows.addAll(rows);
        for (List<String> row : allRows) {
            for (int column = 0; column < row.size(); ++column) {
                widths[column] = Math.max(widths[column], displayWidth(row.get(column)));
            }
        }
        for (List<String> row : allRows) {
            StringBuilder line = new StringBuilder();
            for (int column = 0; column < row.size(); ++column) {
                String cell = row.get(column);
                line.append(cell);
                if (column + 1 < row.size()) {
                    line.append(" ".repeat(widths[column] - displayWidth(cell) + 2));
                }
            }
            detail(line.toString());
        }
    }

    /** Whether any line printed so far contains one of these texts. */
    boolean showedAnyOf(Collection<String> secrets) {
        for (String line : printed) {
            for (String secret : secrets) {
                if (!secret.isEmpty() && line.contains(secret)) {
                    return true;
                }
            }
        }
        return false;
    }

    private void print(String line) {
        printed.add(line);
        out.println(line);
    }

    // Columns a terminal gives the text: two for East Asian wide characters and emoji.
    private static int displayWidth(String text) {
        return text.codePoints().map(codePoint -> isWide(codePoint) ? 2 : 1).sum();
    }

    private static boolean isWide(int codePoint) {
        return (codePoint >= 0x1100 && codePoint <= 0x115F)
                || (codePoint >= 0x2E80 && codePoint <= 0xA4CF)
                || (codePoint >= 0xAC00 && codePoint <= 0xD7A3)
                || (codePoint >= 0xF900 && codePoint <= 0xFAFF)
                || (codePoint >= 0xFE30 && codePoint <= 0xFE4F)
                || (codePoint >= 0xFF00 && codePoint <= 0xFF60)
                || (codePoint >= 0xFFE0 && codePoint <= 0xFFE6)
                || (codePoint >= 0x1F300 && codePoint <= 0x1FAFF)
                || (codePoint >= 0x20000 && codePoint <= 0x3FFFD);
    }
}
