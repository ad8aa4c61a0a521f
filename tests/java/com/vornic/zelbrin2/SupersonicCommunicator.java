package com.vornic.zelbrin2;

import com.vornic.testhost.Calls;
import com.vornic.testhost.Native;

/** Stand-in host: records ad requests; the test decides when and where the reports come. */
public final class SupersonicCommunicator {
    static {
        Native.load();
    }

    private SupersonicCommunicator() {}

    public static void playVideoAd() {
        Calls.record("playVideoAd()");
        if (Calls.reportDuringPlay()) successVideo();
    }

    public static void playInterstitialAd() {
        Calls.record("playInterstitialAd()");
        if (Calls.reportDuringPlay()) successInterstitial();
    }

    // reports from a thread of the host's own, as an ad network's callbacks come
    public static void reportVideoFromJavaThread() { Calls.onJavaThread(SupersonicCommunicator::successVideo); }

    public static void reportInterstitialFromJavaThread() {
        Calls.onJavaThread(SupersonicCommunicator::successInterstitial);
    }

    static native void successVideo();

    static native void successInterstitial();
}
