/*
 * Builds the picture list and the timing that Animate plays. Each way of adding a picture ends in
 * addFrame, so the list never holds a null, and a picture that is missing shortens the run instead
 * of leaving a gap.
 */
#include "engine/Animation.h"

#include "engine/Log.h"
#include "engine/TextureCache.h"

namespace eng {

Animation* Animation::create(const std::vector<Texture*>& frames, float delayPerUnit, unsigned loops) {
    return createAutoreleased<Animation>(frames, delayPerUnit, loops);
}

Animation* Animation::createWithFiles(const std::vector<std::string>& files, float delayPerUnit, unsigned loops) {
    Animation* animation = create({}, delayPerUnit, loops);
    for (const std::string& file : files) animation->addFrameWithFile(file);
    return animation;
}

bool Animation::init(const std::vector<Texture*>& frames, float delayPerUnit, unsigned loops) {
    for (Texture* frame : frames) addFrame(frame);
    delayPerUnit_ = delayPerUnit;
    setLoops(loops);
    return true;
}

void Animation::addFrame(Texture* texture) {
    if (texture) frames_.emplace_back(texture);
}

bool Animation::addFrameWithFile(const std::string& file) {
    Texture* texture = TextureCache::instance().addImage(file);
    if (!texture) {
        ENG_LOG("Animation: frame \"%s\" left out", file.c_str());
        return false;
    }
    addFrame(texture);
    return true;
}

// Four pictures at 0.1 s, run three times, last 0.1 * 4 * 3 = 1.2 s; with no pictures the result
// is 0.
float Animation::getDuration() const {
    return delayPerUnit_ * static_cast<float>(frames_.size()) * static_cast<float>(loops_);
}

}  // namespace eng
