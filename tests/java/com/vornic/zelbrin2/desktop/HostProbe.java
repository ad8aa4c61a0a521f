package com.vornic.zelbrin2.desktop;

/** The tests' hand on the desktop host's own pieces, with answers the bridge can carry. */
public final class HostProbe {
    private HostProbe() {}

    public static int openLink(String url) { return LinkOpener.open(url) ? 1 : 0; }

    public static int isWebAddress(String url) { return LinkOpener.isWebAddress(url) ? 1 : 0; }

    public static void setProperty(String name, String value) { System.setProperty(name, value); }

    public static String installationId() { return InstallationId.get(); }

    /** As if the host started again: the id is read from its folder anew. */
    public static void restart() { InstallationId.forget(); }
}
