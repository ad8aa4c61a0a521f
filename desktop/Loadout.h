#pragma once

// The ship a run starts with when the save is set up by the program rather than played to:
// `--equipped` gives every part at its top level, the four skills, the in-battle shop and every
// item at its top level, as a player who bought everything in the upgrade scene would have.
class Loadout {
public:
    // Creates the save's rows when there are none and writes the full loadout over them;
    // stages and coins stay as they were. false (with a log line) when the save cannot be written.
    static bool equipFully();
};
