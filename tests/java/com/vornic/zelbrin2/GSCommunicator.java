package com.vornic.zelbrin2;

import com.vornic.testhost.Calls;

/** Stand-in host: records sign-ins, boards and scores; the board answers as scripted. */
public final class GSCommunicator {
    private GSCommunicator() {}

    public static void reconnect() { Calls.record("reconnect()"); }

    public static int openLeaderBoard(String leaderboardId) {
        Calls.record("openLeaderBoard(" + leaderboardId + ")");
        return Calls.leaderboardAnswer();
    }

    public static void submitScore(String leaderboardId, int score) {
        Calls.record("submitScore(" + leaderboardId + ", " + score + ")");
    }
}
