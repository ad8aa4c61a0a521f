#pragma once

#include "engine/Ref.h"
#include "engine/RefPtr.h"
#include "engine/Texture.h"

#include <string>
#include <vector>

namespace eng {

// A flip-book for a sprite: pictures shown one after another, each for the same time, the whole
// run repeated a number of times. Animate plays it.
class Animation : public Ref {
public:
    static Animation* create(const std::vector<Texture*>& frames, float delayPerUnit, unsigned loops = 1);
    // Pictures by file; a file that cannot be loaded is logged and left out.
    static Animation* createWithFiles(const std::vector<std::string>& files, float delayPerUnit, unsigned loops = 1);
    bool init(const std::vector<Texture*>& frames, float delayPerUnit, unsigned loops);

    // pictures
    void addFrame(Texture* texture);
    bool addFrameWithFile(const std::string& file);
    const std::vector<RefPtr<Texture>>& getFrames() const { return frames_; }

    // timing
    float getDelayPerUnit() const { return delayPerUnit_; }
    void setDelayPerUnit(float seconds) { delayPerUnit_ = seconds; }
    unsigned getLoops() const { return loops_; }
    void setLoops(unsigned loops) { loops_ = loops == 0 ? 1 : loops; }
    float getDuration() const;  // every picture of every loop

    // ending
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }
    void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }

    Animation() = default;

private:
    std::vector<RefPtr<Texture>> frames_;  // in the order shown
    float delayPerUnit_ = 0;               // seconds each picture stays
    unsigned loops_ = 1;                   // runs through the pictures
    bool restoreOriginalFrame_ = false;    // the sprite gets its own picture back at the end
};

}  // namespace eng
