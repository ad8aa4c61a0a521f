package com.vornic.testhost;

/** Binds the stand-ins' native methods to the game library, as a real host does at start. */
public final class Native {
    private Native() {}

    public static void load() {
        System.loadLibrary("zelbrin");
    }
}
