#pragma once

#include <string>

// The desktop program's Java host: a VM started inside the game that runs the desktop's host
// classes, so that links, sign-in, the leaderboard, ads and the device functions go the whole
// way through the bridge as they do on a phone. Without it the host calls find no VM and do
// nothing.
class DesktopJavaHost {
public:
    // The host's classes: $ZELBRIN_HOST_CLASSPATH when set, else the jar this build made.
    static std::string classPath();

    // Starts the VM once per process; `dataDir` is where the host keeps the installation id
    // (the game's writable directory suits). False, logged, when it cannot start.
    static bool start(const std::string& dataDir);
};
