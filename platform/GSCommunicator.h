#pragma once

// The game's side of the platform's game services: signing the player in, the leaderboard and
// the score. The host bridge that carries these calls comes later; until then they do nothing.
class GSCommunicator {
public:
    // signing in
    static void reconnect();  // asks the host to sign the player in
};
