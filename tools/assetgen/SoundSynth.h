#pragma once

#include "tools/assetgen/Look.h"

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

// The pack's sounds, synthesised: short effects (`sound kind=... freq=... ms=...`) and the battle
// tunes (`music tune=N seconds=S`, written by MusicComposer). Noise comes from a generator seeded by the
// file's name, so the same row always gives the same samples.
class SoundSynth {
public:
    // Samples in -1..1 at the pack's sample rate; false, with `error`, for an unknown kind.
    static bool render(const std::string& name, const Look& look, std::vector<float>& samples, std::string& error);

    // The number of samples a row asks for (its "ms" or "seconds"), which render() honours exactly.
    static std::size_t requestedLength(const Look& look);

private:
    static bool effect(const Look& look, uint32_t seed, std::vector<float>& out, std::string& error);
    static bool music(const Look& look, uint32_t seed, std::vector<float>& out, std::string& error);
};

}  // namespace assetgen
