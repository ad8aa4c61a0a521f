/*
 * Keeps a picture in one of three forms: pixels handed over, a rectangle of a page, or file bytes
 * still to be decoded. getPixels turns the last two into real pixels on first use and stores them
 * in mutable members, so even a const read can change the texture. decodeTogether does that
 * decoding ahead of time for several pictures on threads. Apart from this, each texture has one
 * backend slot, and a list shared by all textures records which slots are filled.
 */
#include "engine/Texture.h"

#include "engine/ImageDecoder.h"
#include "engine/Log.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace eng {

namespace {
// Textures with a filled backend slot, so that a backend going away can empty them all.
std::vector<Texture*>& texturesWithHandles() {
    // The pointers own nothing. The destructor goes through releaseBackendHandle, which takes the
    // texture off the list, so no entry outlives its texture.
    static std::vector<Texture*> list;
    return list;
}
}  // namespace

Texture* Texture::create(int width, int height, std::vector<uint8_t> rgba, std::string key) {
    return createAutoreleased<Texture>(width, height, std::move(rgba), std::move(key));
}

bool Texture::init(int width, int height, std::vector<uint8_t> rgba, std::string key) {
    // The sizes are widened before they are multiplied, so the product is not worked out in int. A
    // 2 x 3 picture needs exactly 24 bytes.
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        ENG_LOG("Texture: \"%s\" has no usable pixels (%d x %d, %zu bytes)", key.c_str(), width, height,
                rgba.size());
        return false;
    }
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
    key_ = std::move(key);
    return true;
}

Texture* Texture::createRegion(Texture* page, int x, int y, int width, int height, std::string key) {
    auto* region = new Texture();
    if (!region->initRegion(page, x, y, width, height, std::move(key))) {
        region->release();
        return nullptr;
    }
    region->autorelease();
    return region;
}

bool Texture::initRegion(Texture* page, int x, int y, int width, int height, std::string key) {
    // A region of a region is a region of the page beneath.
    if (page && page->page_) {
        // The offsets are added before `page` is replaced, since they are read from it: (10, 5) on
        // a region at (100, 40) becomes (110, 45) on the page. One step is enough, because a
        // region is never stored as another's page.
        x += page->pageX_;
        y += page->pageY_;
        page = page->page_.get();
    }
    // Subtracting from the page's size avoids the overflow that x + width could have. A region 64
    // wide on a page of 256 may start at 192 at most.
    if (!page || width <= 0 || height <= 0 || x < 0 || y < 0 || x > page->width_ - width ||
        y > page->height_ - height) {
        const std::string pageKey = page ? page->key_ : std::string("(none)");
        ENG_LOG("Texture: \"%s\" (%d x %d at %d, %d) does not lie on its page %s", key.c_str(), width, height, x, y,
                pageKey.c_str());
        return false;
    }
    width_ = width;
    height_ = height;
    key_ = std::move(key);
    page_ = page;
    pageX_ = x;
    pageY_ = y;
    return true;
}

Texture* Texture::createDeferred(std::vector<uint8_t> fileBytes, std::string key) {
    auto* texture = new Texture();
    if (!texture->initDeferred(std::move(fileBytes), std::move(key))) {
        texture->release();
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

bool Texture::initDeferred(std::vector<uint8_t> fileBytes, std::string key) {
    int width = 0, height = 0;
    // Only the size is read here; the bytes are kept for getPixels or decodeTogether to decode.
    if (!ImageDecoder::readImageSize(fileBytes.data(), fileBytes.size(), width, height)) {
        ENG_LOG("Texture: \"%s\" is not a picture", key.c_str());
        return false;
    }
    width_ = width;
    height_ = height;
    fileBytes_ = std::move(fileBytes);
    key_ = std::move(key);
    return true;
}

const std::vector<uint8_t>& Texture::getPixels() const {
    if (page_) {
        // A region has at least one pixel, so an empty buffer means it has not been copied yet.
        // Asking the page for its pixels also decodes a deferred page.
        if (pixels_.empty()) {
            const std::vector<uint8_t>& all = page_->getPixels();
            const std::size_t row = static_cast<std::size_t>(width_) * 4,
                              pageRow = static_cast<std::size_t>(page_->width_) * 4;
            pixels_.resize(row * static_cast<std::size_t>(height_));
            for (int y = 0; y < height_; ++y)
                std::copy_n(all.data() + static_cast<std::size_t>(pageY_ + y) * pageRow +
                                static_cast<std::size_t>(pageX_) * 4,
                            row, pixels_.data() + static_cast<std::size_t>(y) * row);
        }
        return pixels_;
    }
    if (!fileBytes_.empty()) {
        std::optional<ImageDecoder::Pixels> decoded =
            ImageDecoder::decodePixels(fileBytes_.data(), fileBytes_.size(), key_);
        if (decoded) adoptDecoded(std::move(decoded->rgba), decoded->width, decoded->height);
        else adoptDecoded(std::nullopt, 0, 0);
    }
    return pixels_;
}

void Texture::adoptDecoded(std::optional<std::vector<uint8_t>> rgba, int width, int height) const {
    // The swap frees the memory, which clear() need not do. Empty fileBytes_ also marks the
    // picture as decoded, so a failed decode is not tried again at each read.
    std::vector<uint8_t>().swap(fileBytes_);
    if (rgba && width == width_ && height == height_) {
        pixels_ = std::move(*rgba);
        return;
    }
    // Shown as clear pixels of the size it promised, so no reader goes past the end.
    if (rgba) ENG_LOG("Texture: \"%s\" decodes to another size than its header says", key_.c_str());
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0);
}

void Texture::decodeTogether(const std::vector<const Texture*>& pictures) {
    // A picture listed twice is decoded once. Regions are passed over, since they hold no file
    // bytes; their page has to be in the list itself.
    std::vector<const Texture*> waiting;
    for (const Texture* picture : pictures)
        if (picture && !picture->page_ && !picture->fileBytes_.empty() &&
            std::find(waiting.begin(), waiting.end(), picture) == waiting.end())
            waiting.push_back(picture);
    if (waiting.empty()) return;
    // Only the bytes are read on the other threads; each result is taken over here, in order.
    std::vector<std::optional<ImageDecoder::Pixels>> decoded(waiting.size());
    // Each call writes only its own element of `decoded`, which has its full size before any
    // thread starts, so no lock is needed.
    auto decode = [&](std::size_t i) {
        const Texture& t = *waiting[i];
        decoded[i] = ImageDecoder::decodePixels(t.fileBytes_.data(), t.fileBytes_.size(), t.key_);
    };
    std::vector<std::thread> helpers;
    std::vector<std::size_t> here{0};  // what this thread decodes itself
    for (std::size_t i = 1; i < waiting.size(); ++i) {
        try {
            helpers.emplace_back(decode, i);
        } catch (const std::system_error&) {  // no thread to be had: decoded here instead
            here.push_back(i);
        }
    }
    for (std::size_t i : here) decode(i);
    // All helpers must be done before the results are taken over, because adoptDecoded empties the
    // fileBytes_ they read from.
    for (std::thread& helper : helpers) helper.join();
    for (std::size_t i = 0; i < waiting.size(); ++i) {
        if (decoded[i]) waiting[i]->adoptDecoded(std::move(decoded[i]->rgba), decoded[i]->width, decoded[i]->height);
        else waiting[i]->adoptDecoded(std::nullopt, 0, 0);
    }
}

Texture::~Texture() { releaseBackendHandle(); }

const uint8_t* Texture::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return nullptr;
    // Reads straight from the page without making the region's own copy: (3, 2) in a region at
    // (110, 45) is (113, 47) on the page.
    if (page_) return page_->pixelAt(pageX_ + x, pageY_ + y);
    return getPixels().data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                             static_cast<std::size_t>(x)) * 4;
}

// ---------------------------------------------------------------- backend slot

void* Texture::getBackendHandle(const void* owner) const {
    return owner == backendOwner_ ? backendHandle_ : nullptr;
}

void Texture::setBackendHandle(const void* owner, void* handle, ReleaseHook release) {
    // Emptying the slot first also takes the texture off the list, so the push_back below enters
    // it only once. A null handle just leaves the slot empty.
    releaseBackendHandle();
    if (!handle) return;
    backendOwner_ = owner;
    backendHandle_ = handle;
    backendRelease_ = std::move(release);
    texturesWithHandles().push_back(this);
}

void Texture::releaseBackendHandle() {
    if (!backendHandle_) return;
    auto& list = texturesWithHandles();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // The slot is cleared before the hook runs, so a hook that comes back to this texture finds
    // nothing to release and the handle is freed once.
    void* handle = backendHandle_;
    ReleaseHook release = std::move(backendRelease_);
    backendHandle_ = nullptr;
    backendOwner_ = nullptr;
    backendRelease_ = nullptr;
    if (release) release(handle);
}

void Texture::releaseBackendHandlesOf(const void* owner) {
    // Works on a copy because releaseBackendHandle erases from the list itself, which would upset
    // a loop over it.
    std::vector<Texture*> snapshot = texturesWithHandles();
    for (Texture* texture : snapshot)
        if (texture->backendOwner_ == owner) texture->releaseBackendHandle();
}

}  // namespace eng
