/*
 * Resolves the name before the lookup, so two names for one file share a font, and opens it only
 * on a miss.
 */
#include "engine/FontCache.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace eng {

FontCache& FontCache::instance() {
    static FontCache cache;
    return cache;
}

Font* FontCache::getFont(const std::string& fontFile, int pixelSize) {
    std::string fullPath = FileUtils::instance().fullPathForFilename(fontFile);
    if (fullPath.empty()) {
        ENG_LOG("FontCache: font \"%s\" not found", fontFile.c_str());
        return nullptr;
    }
    std::string key = fullPath + "#" + std::to_string(pixelSize);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second.get();
    Font* font = Font::create(fullPath, pixelSize);
    // A failure is not stored, so the next call tries to open the file again.
    if (!font) return nullptr;
    fonts_[key] = font;
    return font;
}

void FontCache::removeAll() { fonts_.clear(); }

}  // namespace eng
