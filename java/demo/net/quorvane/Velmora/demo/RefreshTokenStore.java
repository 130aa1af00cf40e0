package net.quorvane.Velmora.demo;

import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.nio.file.attribute.PosixFilePermission;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.Set;

/**
 * The game's side of a saved sign-in: the refresh token the library hands
 * over, kept between starts in a file only its owner can read. The library
 * keeps none. A real game would also encrypt it; the demo keeps it in a
 * directory of its own that it removes when it ends.
 */
final class RefreshTokenStore implements AutoCloseable {
    private static final Set<PosixFilePermission> OWNER_ONLY_DIRECTORY =
            PosixFilePermissions.fromString("rwx------");
    private static final Set<PosixFilePermission> OWNER_ONLY_FILE = PosixFilePermissions.fromString("rw-------");
    private static final String FILE_NAME = "discord-session";

    private final Path directory;
    private final Path file;

    private RefreshTokenStore(Path directory) {
        this.directory = directory;
        this.file = directory.resolve(FILE_NAME);
    }

    static RefreshTokenStore inNewTemporaryDirectory() {
        try {
            return new RefreshTokenStore(Files.createTempDirectory("velmora-demo-",
                    PosixFilePermissions.asFileAttribute(OWNER_ONLY_DIRECTORY)));
        } catch (IOException failure) {
            throw new UncheckedIOException("cannot create the demo's directory", failure);
        }
    }

    /**
     * Replaces the saved token. The new file is owner-only from its creation
     * and renamed over the old one, so no reader ever sees it half written or
     * readable by others.
     */
    void save(String refreshToken) {
        try {
            Path staging = Files.createTempFile(directory, FILE_NAME, ".new",
                    PosixFilePermissions.asFileAttribute(OWNER_ONLY_FILE));
            try {
                Files.writeString(staging, refreshToken, StandardCharsets.UTF_8);
                Files.move(staging, file, StandardCopyOption.ATOMIC_MOVE, StandardCopyOption.REPLACE_EXISTING);
            } finally {
                Files.deleteIfExists(staging);
            }
        } catch (IOException failure) {
            throw new UncheckedIOException("cannot save the Discord session", failure);
        }
    }

    /** The saved token, or null when there is none. */
    String load() {
        try {
            return Files.exists(file) ? Files.readString(file, StandardCharsets.UTF_8) : null;
        } catch (IOException failure) {
            throw new UncheckedIOException("cannot read the saved Discord session", failure);
        }
    }

    boolean holdsSession() {
        return Files.exists(file);
    }

    /**
     * Forgets the saved token when it is still this one, the token whose session
     * has expired: one saved since is newer and still works.
     */
    void discardIfStill(String expiredToken) {
        if (expiredToken != null && expiredToken.equals(load())) {
            discard();
        }
    }

    /** Forgets the saved token: the session it belonged to is gone. */
    void discard() {
        try {
            Files.deleteIfExists(file);
        } catch (IOException failure) {
            throw new UncheckedIOException("cannot delete the saved Discord session", failure);
        }
    }

    /** Where the token is and who may read it, for the transcript; never the token. */
    String describe() {
        try {
            return directory.getFileName().resolve(FILE_NAME) + ", "
                    + PosixFilePermissions.toString(Files.getPosixFilePermissions(file));
        } catch (IOException failure) {
            throw new UncheckedIOException("cannot read the saved session's permissions", failure);
        }
    }

    /** Removes the file and the directory. */
    @Override
    public void close() {
        try {
            discard();
            Files.deleteIfExists(directory);
        } catch (IOException failure) {
            throw new UncheckedIOException("cannot remove the demo's directory", failure);
        }
    }
}
