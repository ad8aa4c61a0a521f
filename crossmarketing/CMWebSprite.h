#pragma once

#include "engine/Sprite.h"

#include <functional>
#include <string>

namespace eng {
class Texture;
}

// A sprite whose picture lives at a web address. A local copy from an earlier download is
// shown at once (its callback runs on the next frame); otherwise the sprite stays empty until
// the download arrives, is kept as the local copy and applied. A picture that never arrives
// leaves the sprite empty and its callback silent.
class CMWebSprite : public eng::Sprite {
public:
    std::function<void()> loadCallback;  // runs when the picture is there; may be empty

    static constexpr const char* kLoadingCallbackKey = "CrossMarketing_loading_callback";
    // Local copies have a folder of their own in the writable directory, so that no address
    // can name the save, the promotion files or the preferences.
    static constexpr const char* kPictureFolder = "cmimages/";
    static constexpr int kMaxPictureSide = 4096;  // pixels; larger pictures are not unpacked

    static CMWebSprite* create(const std::string& url, std::function<void()> loadCallback);
    bool init(const std::string& url, std::function<void()> callback);

    // the picture
    void spriteLoad(eng::Texture* texture);  // takes it, with its size, and runs the callback
    void callLoadCallback();

    // local copies
    // Named by the whole address, so that two addresses ending alike never share a copy and a
    // query names nothing: a hash of it in hexadecimal, then the picture's own extension (".png",
    // ".jpg" or ".jpeg", taken from the path), or "" for an empty address.
    static std::string localFileName(const std::string& url);
    static std::string localPath(const std::string& url);  // in the picture folder; "" with no name

protected:
    ~CMWebSprite() override;  // late downloads find it gone
};
