package com.vornic.zelbrin2;

import com.vornic.zelbrin2.desktop.NativeGame;
import com.vornic.zelbrin2.desktop.PretendAd;

/** Rewarded videos and interstitials, pretended on the desktop; both are always watched. */
public final class SupersonicCommunicator {
    static {
        NativeGame.load();
    }

    private SupersonicCommunicator() {}

    public static void playVideoAd() {
        PretendAd.play("video", SupersonicCommunicator::successVideo);
    }

    public static void playInterstitialAd() {
        PretendAd.play("interstitial", SupersonicCommunicator::successInterstitial);
    }

    // the game's reports, callable on any thread
    static native void successVideo();

    static native void successInterstitial();
}
