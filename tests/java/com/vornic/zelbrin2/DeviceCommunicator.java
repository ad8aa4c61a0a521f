package com.vornic.zelbrin2;

import com.vornic.testhost.Calls;

/** Stand-in host: records links and back keys. */
public final class DeviceCommunicator {
    private DeviceCommunicator() {}

    public static void goUrlLink(String url) { Calls.record("goUrlLink(" + url + ")"); }

    public static void onBackKey() { Calls.record("onBackKey()"); }
}
