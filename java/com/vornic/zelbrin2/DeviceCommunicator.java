package com.vornic.zelbrin2;

import com.vornic.zelbrin2.desktop.HostLog;
import com.vornic.zelbrin2.desktop.LinkOpener;

/** Links and the back key, for the desktop: links open in the browser. */
public final class DeviceCommunicator {
    private DeviceCommunicator() {}

    public static void goUrlLink(String url) {
        if (LinkOpener.open(url)) HostLog.print("opened " + url);
    }

    public static void onBackKey() {
        HostLog.print("back key: the desktop has no screen to go back to");
    }
}
