#include "engine/TextureCache.h"

#include "engine/FileUtils.h"
#include "engine/ImageDecoder.h"
#include "engine/Log.h"

namespace eng {

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

Texture* TextureCache::addImage(const std::string& filename) {
    if (filename.empty()) {
        ENG_LOG("TextureCache: no image name given");
        return nullptr;
    }
    std::string fullPath = FileUtils::instance().fullPathForFilename(filename);
    if (fullPath.empty()) {
        ENG_LOG("TextureCache: image \"%s\" not found", filename.c_str());
        return nullptr;
    }
    if (auto it = textures_.find(fullPath); it != textures_.end()) return it->second.get();
    Texture* texture = ImageDecoder::decodeFile(fullPath);
    if (!texture) return nullptr;
    textures_[fullPath] = texture;
    return texture;
}

Texture* TextureCache::addImageFromMemory(const std::string& key, const std::vector<uint8_t>& bytes) {
    Texture* texture = ImageDecoder::decodeMemory(bytes, key);
    if (!texture) return nullptr;
    textures_[key] = texture;
    return texture;
}

std::string TextureCache::keyFor(const std::string& key) const {
    if (textures_.count(key)) return key;
    return FileUtils::instance().fullPathForFilename(key);
}

Texture* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = textures_.find(keyFor(key));
    return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::removeTextureForKey(const std::string& key) { textures_.erase(keyFor(key)); }

void TextureCache::removeAll() { textures_.clear(); }

}  // namespace eng
