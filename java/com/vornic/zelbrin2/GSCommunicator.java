package com.vornic.zelbrin2;

import com.vornic.zelbrin2.desktop.HostLog;

import java.util.HashMap;
import java.util.Map;

/**
 * Game services on the desktop: signing in always works and the leaderboard is the best score
 * of this run, kept in memory.
 */
public final class GSCommunicator {
    private static boolean signedIn;
    private static final Map<String, Integer> bestScores = new HashMap<>();

    private GSCommunicator() {}

    public static synchronized void reconnect() {
        signedIn = true;
        HostLog.print("signed in to the desktop's game services");
    }

    /** 0 when the player is not signed in, else 1 with the leaderboard "shown". */
    public static synchronized int openLeaderBoard(String leaderboardId) {
        if (!signedIn) {
            HostLog.print("leaderboard " + leaderboardId + " needs a sign-in first");
            return 0;
        }
        Integer best = bestScores.get(leaderboardId);
        HostLog.print("leaderboard " + leaderboardId + ": best " + (best == null ? "none yet" : best.toString()));
        return 1;
    }

    public static synchronized void submitScore(String leaderboardId, int score) {
        bestScores.merge(leaderboardId, score, Math::max);
        HostLog.print("score " + score + " for leaderboard " + leaderboardId);
    }
}
