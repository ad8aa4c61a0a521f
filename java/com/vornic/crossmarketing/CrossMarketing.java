package com.vornic.crossmarketing;

import com.vornic.zelbrin2.desktop.InstallationId;
import com.vornic.zelbrin2.desktop.LinkOpener;
import com.vornic.zelbrin2.desktop.NativeGame;

import java.util.Locale;

/** The promotion client's device functions on the desktop. */
public final class CrossMarketing {
    static {
        NativeGame.load();
    }

    private CrossMarketing() {}

    /** The country of the system's locale; empty when the locale names none. */
    public static String getCountryCode() {
        return Locale.getDefault().getCountry();
    }

    public static String getDeviceUniqueID() {
        return InstallationId.get();
    }

    public static void callUrl(String url) {
        LinkOpener.open(url);
    }

    // the install referrer, when a store hands one over; the desktop has none
    static native void saveReferrerData(String referrer);
}
