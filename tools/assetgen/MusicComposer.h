#pragma once

#include "tools/assetgen/Look.h"

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

// The four battle tunes, written out in full: each has its own key, tempo, lead voice and drum
// groove, and a form of sections (an intro, two themes, a bridge, a breakdown, an outro) so that a
// long boss fight hears a piece that goes somewhere rather than one phrase again and again. The
// melodies are drawn from motifs that are varied, answered and brought home as a player would
// hum them; everything follows from the tune number, so a build always writes the same samples.
class MusicComposer {
public:
    // Fills `out` (already sized to the requested length, at the pack's sample rate) with tune
    // `look.integer("tune")`; false, with `error`, for a tune that does not exist.
    static bool compose(const Look& look, std::vector<float>& out, std::string& error);

    // The bars of a tune's form (its tempo follows from the requested length); 0 for none.
    static int bars(int tune);
};

}  // namespace assetgen
