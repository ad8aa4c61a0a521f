#pragma once

#include "engine/Font.h"
#include "engine/RefPtr.h"

#include <string>
#include <unordered_map>

namespace eng {

// Every face opened so far, by file and size, so that labels of one look share one open font.
class FontCache {
public:
    static FontCache& instance();

    // The face of an asset font file (found through the search paths) at `pixelSize`, opened on
    // first use; null and a log line when the file is nowhere to be found or is no font.
    Font* getFont(const std::string& fontFile, int pixelSize);
    void removeAll();
    std::size_t size() const { return fonts_.size(); }

private:
    FontCache() = default;

    std::unordered_map<std::string, RefPtr<Font>> fonts_;  // by "full path#size"
};

}  // namespace eng
