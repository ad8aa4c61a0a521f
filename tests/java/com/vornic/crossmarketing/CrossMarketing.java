package com.vornic.crossmarketing;

import com.vornic.testhost.Calls;
import com.vornic.testhost.Native;

/** Stand-in host: answers the device questions as scripted and records links. */
public final class CrossMarketing {
    static {
        Native.load();
    }

    private CrossMarketing() {}

    public static String getCountryCode() {
        Calls.record("getCountryCode()");
        return Calls.country();
    }

    public static String getDeviceUniqueID() {
        Calls.record("getDeviceUniqueID()");
        return Calls.deviceId();
    }

    public static void callUrl(String url) { Calls.record("callUrl(" + url + ")"); }

    // the store's install referrer, handed over on a thread of the host's own
    public static void referrerFromJavaThread(String referrer) { Calls.onJavaThread(() -> saveReferrerData(referrer)); }

    public static void nullReferrer() { saveReferrerData(null); }

    static native void saveReferrerData(String referrer);
}
