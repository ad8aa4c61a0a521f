#pragma once

#include "engine/Ref.h"
#include "engine/RefPtr.h"
#include "engine/Size.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace eng {

// A picture in memory: RGBA8 pixels, four bytes per pixel, rows from the top of the picture
// down, not premultiplied. The pixels never change once made; a node that needs a different
// picture takes another texture.
//
// A texture is either a picture of its own or a region of an atlas page: a rectangle of another
// texture that holds many pictures. A region has its own key and size and reads its pixels from
// the page (pixelAt works on both); renderers draw it from the page, so that pictures of one
// page can go out together. Nodes need not know the difference.
//
// A renderer backend keeps its own copy of the picture (an SDL texture, say) in the one backend
// slot, together with a hook that frees it. The hook runs when the texture dies or when the
// backend asks to let go of everything it cached, so the engine never needs to know the
// backend's types.
class Texture : public Ref {
public:
    using ReleaseHook = std::function<void(void* handle)>;

    static Texture* create(int width, int height, std::vector<uint8_t> rgba, std::string key);
    bool init(int width, int height, std::vector<uint8_t> rgba, std::string key);
    // The rectangle (x, y from the page's top left) of `page`, a picture of its own; null and a
    // log line when it does not lie inside the page.
    static Texture* createRegion(Texture* page, int x, int y, int width, int height, std::string key);
    bool initRegion(Texture* page, int x, int y, int width, int height, std::string key);
    // A picture of the size its image file declares, decoded from the file's bytes only when
    // its pixels are first read: an atlas page costs nothing in a run that never draws.
    static Texture* createDeferred(std::vector<uint8_t> fileBytes, std::string key);
    bool initDeferred(std::vector<uint8_t> fileBytes, std::string key);

    // picture
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    // Every pixel of the picture, rows from the top; a region copies its own out of the page the
    // first time (renderers draw it from the page instead).
    const std::vector<uint8_t>& getPixels() const;
    const uint8_t* pixelAt(int x, int y) const;  // four bytes, or null outside the picture
    const std::string& getKey() const { return key_; }

    // atlas page
    // The texture that holds the pixels (itself, unless this is a region) and where the
    // picture's top left lies on it.
    const Texture& getPage() const { return page_ ? *page_ : *this; }
    int getPageX() const { return pageX_; }
    int getPageY() const { return pageY_; }
    bool isRegion() const { return static_cast<bool>(page_); }
    bool isDecoded() const { return fileBytes_.empty(); }  // false for a deferred picture not yet read
    void decodeNow() const { getPixels(); }
    // Decodes every deferred picture among them at once, each on a thread of its own (this one
    // takes the first): what each then holds is what decodeNow would have given it.
    static void decodeTogether(const std::vector<const Texture*>& pictures);

    // backend slot
    // The handle the backend `owner` stored here, or null when there is none or another
    // backend's handle sits in the slot.
    void* getBackendHandle(const void* owner) const;
    // Frees whatever was cached before, then keeps `handle` until the texture dies.
    void setBackendHandle(const void* owner, void* handle, ReleaseHook release);
    void releaseBackendHandle();
    // A backend that shuts down lets go of every handle it still has in live textures.
    static void releaseBackendHandlesOf(const void* owner);

    Texture() = default;

protected:
    ~Texture() override;

private:
    // A deferred picture takes what its bytes decoded to; the size its header promised, clear,
    // when they were no picture of that size.
    void adoptDecoded(std::optional<std::vector<uint8_t>> rgba, int width, int height) const;

    int width_ = 0;                // pixels across
    int height_ = 0;               // pixels down
    mutable std::vector<uint8_t> pixels_;     // width_ * height_ * 4 bytes, RGBA
    mutable std::vector<uint8_t> fileBytes_;  // a deferred picture's file until it is decoded
    std::string key_;              // the full path or the name it was made under
    RefPtr<Texture> page_;         // for a region: the page that holds its pixels
    int pageX_ = 0, pageY_ = 0;    // for a region: its top left on the page
    const void* backendOwner_ = nullptr;  // which backend filled the slot
    void* backendHandle_ = nullptr;       // the backend's own copy of the picture
    ReleaseHook backendRelease_;          // frees backendHandle_
};

}  // namespace eng
