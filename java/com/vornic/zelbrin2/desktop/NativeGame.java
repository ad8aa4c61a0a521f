package com.vornic.zelbrin2.desktop;

/**
 * The game's library, whose exported functions the host's native methods are. The VM that runs
 * the host finds it on java.library.path; inside the game's own process it is already mapped, so
 * loading it only binds the native methods.
 */
public final class NativeGame {
    private static boolean loaded;

    private NativeGame() {}

    public static synchronized boolean load() {
        if (loaded) return true;
        try {
            System.loadLibrary("zelbrin");
            loaded = true;
        } catch (UnsatisfiedLinkError e) {
            HostLog.print("the game library is not on java.library.path: " + e.getMessage());
        }
        return loaded;
    }
}
