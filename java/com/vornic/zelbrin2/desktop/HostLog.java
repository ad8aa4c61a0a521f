package com.vornic.zelbrin2.desktop;

/** What the desktop host did for the game, on standard error beside the game's own log. */
public final class HostLog {
    private HostLog() {}

    public static void print(String line) {
        System.err.println("zelbrin host: " + line);
    }
}
