package com.vornic.zelbrin2.desktop;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.AtomicMoveNotSupportedException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import java.util.UUID;

/**
 * The desktop's stand-in for a device id: a random UUID made once per installation and kept in a
 * file in the host's data folder, so that the promotion servers see the same installation on
 * every start and nothing about the machine is revealed.
 */
public final class InstallationId {
    /** System property naming the host's data folder; the desktop program sets it. */
    public static final String DATA_DIR_PROPERTY = "zelbrin.dataDir";
    static final String FILE_NAME = "installation-id";

    private static String cached;  // the id of this run, once known

    private InstallationId() {}

    public static synchronized String get() {
        if (cached != null) return cached;
        Path file = dataDir().resolve(FILE_NAME);
        try {
            String stored = new String(Files.readAllBytes(file), StandardCharsets.UTF_8).trim();
            cached = UUID.fromString(stored).toString();
            return cached;
        } catch (IOException | IllegalArgumentException e) {
            // first start, or a file that no longer holds an id: a new installation id
        }
        cached = UUID.randomUUID().toString();
        try {
            Files.createDirectories(file.getParent());
            Path temporary = Files.createTempFile(file.getParent(), FILE_NAME, ".tmp");
            Files.write(temporary, cached.getBytes(StandardCharsets.UTF_8));
            try {
                Files.move(temporary, file, StandardCopyOption.REPLACE_EXISTING, StandardCopyOption.ATOMIC_MOVE);
            } catch (AtomicMoveNotSupportedException e) {
                Files.move(temporary, file, StandardCopyOption.REPLACE_EXISTING);
            }
        } catch (IOException e) {
            HostLog.print("cannot keep the installation id in " + file + ": " + e.getMessage());
        }
        return cached;
    }

    /** The folder given to the host, else the XDG data folder's "zelbrin". */
    static Path dataDir() {
        String given = System.getProperty(DATA_DIR_PROPERTY);
        if (given != null && !given.isEmpty()) return Paths.get(given);
        String xdg = System.getenv("XDG_DATA_HOME");
        if (xdg != null && !xdg.isEmpty()) return Paths.get(xdg, "zelbrin");
        return Paths.get(System.getProperty("user.home"), ".local", "share", "zelbrin");
    }

    /** Forgets the id of this run, so that the next call reads the folder again (tests). */
    static synchronized void forget() {
        cached = null;
    }
}
