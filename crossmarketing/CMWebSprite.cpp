#include "crossmarketing/CMWebSprite.h"

#include "crossmarketing/CMWebSpriteManager.h"
#include "engine/FileUtils.h"
#include "engine/ImageDecoder.h"
#include "engine/Texture.h"

#include <optional>
#include <vector>

namespace {

// The local copy is read under the same bounds as the download it was kept from: whatever lies
// in the writable directory is no safer than what came over the network.
eng::Texture* readLocalCopy(const std::string& path) {
    std::optional<std::vector<uint8_t>> bytes = eng::FileUtils::instance().getDataFromFile(path);
    if (!bytes) return nullptr;
    return eng::ImageDecoder::decodeMemoryBounded(bytes->data(), bytes->size(), path, CMWebSprite::kMaxPictureSide);
}

}  // namespace

CMWebSprite* CMWebSprite::create(const std::string& url, std::function<void()> loadCallback) {
    return eng::createAutoreleased<CMWebSprite>(url, std::move(loadCallback));
}

bool CMWebSprite::init(const std::string& url, std::function<void()> callback) {
    if (!eng::Sprite::init()) return false;
    loadCallback = std::move(callback);
    std::string path = localPath(url);
    eng::Texture* copy = path.empty() || !eng::FileUtils::instance().isFileExist(path) ? nullptr : readLocalCopy(path);
    if (copy) {
        setTexture(copy);
        scheduleOnce([this](float) { callLoadCallback(); }, 0.0f, kLoadingCallbackKey);
        return true;
    }
    CMWebSpriteManager::getInstance()->downloadImage(this, url);
    return true;
}

CMWebSprite::~CMWebSprite() { CMWebSpriteManager::getInstance()->deleteWebSprite(this); }

// ---------------------------------------------------------------- the picture

void CMWebSprite::spriteLoad(eng::Texture* texture) {
    setTexture(texture);
    if (texture) setContentSize(texture->getContentSize());
    callLoadCallback();
}

void CMWebSprite::callLoadCallback() {
    if (loadCallback) loadCallback();
}

// ---------------------------------------------------------------- local copies

std::string CMWebSprite::localFileName(const std::string& url) {
    std::string last;
    std::size_t start = 0;
    while (start <= url.size()) {
        std::size_t slash = url.find('/', start);
        if (slash == std::string::npos) slash = url.size();
        if (slash > start) last = url.substr(start, slash - start);
        start = slash + 1;
    }
    if (last == "." || last == ".." || last.find('\0') != std::string::npos) return "";
    return last;
}

std::string CMWebSprite::localPath(const std::string& url) {
    std::string name = localFileName(url);
    if (name.empty()) return "";
    return eng::FileUtils::instance().getWritablePath() + kPictureFolder + name;
}
