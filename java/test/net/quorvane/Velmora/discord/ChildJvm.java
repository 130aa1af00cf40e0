package net.quorvane.Velmora.discord;

import java.io.File;
import java.lang.management.ManagementFactory;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.TimeUnit;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord;
import org.junit.jupiter.api.Assertions;

/** A JVM with this one's options running a main class, for a test that reads the library's diagnostic stream. */
final class ChildJvm {
    private ChildJvm() {}

    /** Runs mainClass to its end and answers what it wrote to standard error; it must exit 0. */
    static String diagnosticsOf(Class<?> mainClass) throws Exception {
        Process child = new ProcessBuilder(command(mainClass)).redirectOutput(ProcessBuilder.Redirect.DISCARD).start();
        String diagnostics = new String(child.getErrorStream().readAllBytes(), StandardCharsets.UTF_8);
        Assertions.assertTrue(child.waitFor(Road.TIMEOUT_MILLIS, TimeUnit.MILLISECONDS), "the JVM did not end");
        Assertions.assertEquals(0, child.exitValue(), "the child JVM found something amiss");
        return diagnostics;
    }

    private static List<String> command(Class<?> mainClass) throws Exception {
        List<String> classPath = new ArrayList<>();
        for (Class<?> needed : List.of(mainClass, SocialSdkBackend.class, SimulatedDiscord.class, Assertions.class)) {
            classPath.add(Path.of(needed.getProtectionDomain().getCodeSource().getLocation().toURI()).toString());
        }
        List<String> command = new ArrayList<>();
        command.add(ProcessHandle.current().info().command().orElseThrow());
        command.addAll(ManagementFactory.getRuntimeMXBean().getInputArguments());
        command.addAll(List.of("-cp", String.join(File.pathSeparator, classPath), mainClass.getName()));
        return command;
    }
}
