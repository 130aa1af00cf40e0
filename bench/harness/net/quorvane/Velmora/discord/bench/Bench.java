package net.quorvane.Velmora.discord.bench;

import java.io.FileDescriptor;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.stream.Stream;

/**
 * Times the library's per-frame natives, its friends list and its string
 * conversion against the bare JNI calls that do the same work, in one JVM,
 * and prints the ratios against their goals: on the sizes the library really
 * converts (names, statuses, secrets: up to 1 KiB); longer texts show their
 * throughput only.
 *
 * <p>The timed run must not use -Xcheck:jni: it wraps every JNI function in
 * checks that cost more than the work measured here, and charges them to the
 * two sides unequally. The smoke run ({@code --smoke}) does use it, with one
 * call a batch, so the harness keeps building and its JNI use stays clean;
 * its numbers mean nothing.
 */
public final class Bench {
    private Bench() {}

    public static void main(String[] args) {
        boolean smoke = List.of(args).equals(List.of("--smoke"));
        if (!smoke && args.length > 0) {
            System.err.println("usage: Bench [--smoke]");
            System.exit(2);
        }
        Sampler sampler = new Sampler(smoke ? Sampler.Budget.smoke() : Sampler.Budget.timed());
        ResultTable table = new ResultTable();
        SignedInSession.start(Cases.FRIENDS);
        try {
            List<Comparison> comparisons = Cases.all();
            List<Sampler.Result> results = sampler.compareAll(comparisons);
            for (int row = 0; row < comparisons.size(); ++row) {
                table.add(comparisons.get(row), results.get(row));
            }
            LockWaits.measure(smoke).forEach(table::addLock);
        } finally {
            SignedInSession.stop();
        }
        // UTF-8 whatever the locale, for the "µs" of the figures.
        PrintStream out = new PrintStream(new FileOutputStream(FileDescriptor.out), true, StandardCharsets.UTF_8);
        out.printf("%s%s, %s %s, %d processors, %s%n", smoke ? "Smoke run, numbers mean nothing: " : "",
                System.getProperty("java.vm.name"), System.getProperty("java.vm.vendor"),
                System.getProperty("java.vm.version"), Runtime.getRuntime().availableProcessors(), cpuModel());
        table.print(out);
        out.println("Checksum of every timed call's result, printed so none can be optimised away: "
                + sampler.consumed());
    }

    private static String cpuModel() {
        try (Stream<String> lines = Files.lines(Path.of("/proc/cpuinfo"))) {
            return lines.filter(line -> line.startsWith("model name"))
                    .map(line -> line.substring(line.indexOf(':') + 1).strip())
                    .findFirst()
                    .orElse("unknown CPU");
        } catch (IOException unreadable) {
            return "unknown CPU";
        }
    }
}
