#pragma once

#include "tools/assetgen/Look.h"

#include <string>
#include <vector>

namespace assetgen {

// One file of the pack: the name the game asks for, the file actually written (the same name,
// or the ".wav" or ".ogg" beside a requested ".mp3"), the picture size (0 × 0 for sounds and fonts) and
// how it looks or sounds.
struct ManifestRow {
    int line = 0;        // line in the manifest, for messages
    std::string name;    // as the game requests it
    std::string file;    // as written into the pack, relative to its directory
    int width = 0;       // pixels across; 0 when not a picture
    int height = 0;      // pixels down; 0 when not a picture
    Look look;           // keyword and parameters

    bool isPicture() const { return width > 0; }
};

// The table of everything the generator makes: tab-separated columns name, file, width, height,
// look; "#" starts a comment line, blank lines are skipped, "-" stands for no size.
class Manifest {
public:
    // Reads the file; false, with every problem in `errors`, when any row is malformed, a name
    // repeats, or a file does not follow from its name.
    bool load(const std::string& path, std::vector<std::string>& errors);
    bool parse(const std::string& text, std::vector<std::string>& errors);

    const std::vector<ManifestRow>& rows() const { return rows_; }

    // The file a requested name is written as: "x.mp3" becomes "x.wav" (a tune may be "x.ogg"
    // instead), every other name stays.
    static std::string fileForName(const std::string& name);

private:
    std::vector<ManifestRow> rows_;  // in manifest order
};

}  // namespace assetgen
