package com.vornic.zelbrin2.desktop;

/**
 * The desktop has no ad network: an ad "plays" for a while on a thread of its own and is then
 * reported as watched through the game's native function, as a network's callback would.
 */
public final class PretendAd {
    /** How long an ad plays, in milliseconds. */
    public static final long PLAY_MILLIS = 2000;

    private PretendAd() {}

    public static void play(String kind, Runnable report) {
        HostLog.print("playing a " + kind + " ad for " + PLAY_MILLIS / 1000 + " s");
        Thread player = new Thread(() -> {
            try {
                Thread.sleep(PLAY_MILLIS);
            } catch (InterruptedException e) {
                return;  // the host is going away: the ad was not watched
            }
            HostLog.print("the " + kind + " ad was watched");
            report.run();
        }, "zelbrin-ad");
        player.setDaemon(true);
        player.start();
    }
}
