#pragma once

#include "engine/Ref.h"

// The game's side of the platform's game services: signing the player in, the leaderboard and
// the score. One for the process; it is the target of its own sign-in retry on the scheduler.
class GSCommunicator : public eng::Ref {
public:
    static constexpr const char* kClassName = "com/vornic/zelbrin2/GSCommunicator";
    static constexpr const char* kReconnectKey = "reconnect";  // the retry's key on the scheduler
    static constexpr float kReconnectDelay = 0.1f;             // seconds from a refused board to the retry

    static GSCommunicator* getInstance();

    // signing in
    static void reconnect();  // asks the host to sign the player in

    // the leaderboard: a player who is not signed in is signed in shortly after instead, and
    // presses the button again to see the board
    void openLeaderboard();
    void submitScore(int score, int board);  // only board 0, the game's one board, is sent

private:
    GSCommunicator() = default;
};
