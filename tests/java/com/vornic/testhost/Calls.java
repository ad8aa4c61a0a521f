package com.vornic.testhost;

import java.util.ArrayList;
import java.util.List;

/**
 * What the stand-in host classes were called with, one line per call in the order they came,
 * and the answers the test gave them to return.
 */
public final class Calls {
    private static final List<String> received = new ArrayList<>();

    // scripted answers
    private static int leaderboardAnswer = 1;     // openLeaderBoard's result
    private static String country = "NO";         // getCountryCode's result (null allowed)
    private static String deviceId = "host-id";   // getDeviceUniqueID's result (null allowed)
    private static boolean throwing;              // every recorded call throws instead
    private static boolean reportDuringPlay;      // the ad stand-in reports before it returns

    private Calls() {}

    public static synchronized void record(String call) {
        if (throwing) throw new IllegalStateException("the host broke while handling " + call);
        received.add(call);
    }

    /** Every call since the last take, one per line; empties the record. */
    public static synchronized String take() {
        String all = String.join("\n", received);
        received.clear();
        return all;
    }

    public static synchronized void reset() {
        received.clear();
        leaderboardAnswer = 1;
        country = "NO";
        deviceId = "host-id";
        throwing = false;
        reportDuringPlay = false;
    }

    public static synchronized void setLeaderboardAnswer(int answer) { leaderboardAnswer = answer; }
    public static synchronized void setCountry(String code) { country = code; }
    public static synchronized void setCountryNull() { country = null; }
    public static synchronized void setDeviceId(String id) { deviceId = id; }
    public static synchronized void setDeviceIdNull() { deviceId = null; }
    public static synchronized void setThrowing(int on) { throwing = on != 0; }
    public static synchronized void setReportDuringPlay(int on) { reportDuringPlay = on != 0; }

    public static synchronized int leaderboardAnswer() { return leaderboardAnswer; }
    public static synchronized String country() { return country; }
    public static synchronized String deviceId() { return deviceId; }
    public static synchronized boolean reportDuringPlay() { return reportDuringPlay; }

    /** Runs `work` on a fresh Java thread and waits for it, as a host's own callback thread would. */
    public static void onJavaThread(Runnable work) {
        Thread thread = new Thread(work, "host-callback");
        thread.start();
        try {
            thread.join();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }
}
