#pragma once

#include "engine/RefPtr.h"
#include "engine/Texture.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

// Every picture loaded so far, each decoded once: pictures from asset files are kept under
// their full path, pictures made from bytes (downloads) under the key they were given.
class TextureCache {
public:
    static TextureCache& instance();

    // loading
    // The texture of an asset file (found through the search paths), loaded on first use; null
    // and a log line when the file is nowhere to be found or is no picture.
    Texture* addImage(const std::string& filename);
    // Decodes the bytes of an image file and keeps the texture under `key`, replacing one kept
    // there before; null and a log line when the bytes are no picture (the old one stays).
    Texture* addImageFromMemory(const std::string& key, const std::vector<uint8_t>& bytes);

    // lookup and forgetting: a key is a full path, an asset name or a memory key
    Texture* getTextureForKey(const std::string& key) const;
    void removeTextureForKey(const std::string& key);
    void removeAll();
    std::size_t size() const { return textures_.size(); }

private:
    TextureCache() = default;
    std::string keyFor(const std::string& key) const;  // the stored key a lookup name stands for

    std::unordered_map<std::string, RefPtr<Texture>> textures_;  // by full path or memory key
};

}  // namespace eng
