#pragma once

#include "engine/Rect.h"
#include "engine/RefPtr.h"
#include "engine/Texture.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

// Every picture loaded so far, each decoded once.
//
// An asset name is looked for in each search directory in turn. A directory may hold an index,
// "pack.tsv", whose rows "name, page, x, y, width, height" (tab-separated, pixels from the page's
// top left) place pictures on shared atlas pages; a name it lists is handed out as a region of
// that page (a texture of its own size and key that draws from the page), and the page is
// decoded once for all the pictures on it. Any other name is a file of its own and is loaded
// whole: pictures from outside the pack (a test's own, a downloaded one) work as they always did.
// Pictures are kept under their full path (as if each were a file in its directory), pictures
// made from bytes under the key they were given.
class TextureCache {
public:
    static constexpr const char* kIndexName = "pack.tsv";

    static TextureCache& instance();

    // loading
    // The picture of an asset name, loaded on first use; null and a log line when it is nowhere
    // to be found or is no picture.
    Texture* addImage(const std::string& filename);
    // Loads every picture named, as addImage would, and unpacks those of their own side by side,
    // each on a thread of its own: a scene that needs several large pictures waits for about the
    // largest one. Names not found are logged and skipped.
    void addImages(const std::vector<std::string>& filenames);
    // Decodes the bytes of an image file and keeps the texture under `key`, replacing one kept
    // there before; null and a log line when the bytes are no picture (the old one stays).
    Texture* addImageFromMemory(const std::string& key, const std::vector<uint8_t>& bytes);

    // lookup and forgetting: a key is a full path, an asset name or a memory key
    Texture* getTextureForKey(const std::string& key) const;
    void removeTextureForKey(const std::string& key);
    void removeAll();           // also forgets the pages and every index read
    std::size_t size() const { return pictures_.size(); }
    std::size_t pageCount() const { return pages_.size(); }  // atlas pages known

    // decoding
    // By default every page of a pack is decoded together, once, when its first picture is
    // asked for, and a picture of its own as it is loaded: the whole game's pictures are then
    // ready and no later scene waits for one. A run that never draws defers them: a page or a
    // picture of its own is only decoded if its pixels are read, and until then costs no more
    // than its file's bytes.
    void setDeferDecoding(bool defer) { deferDecoding_ = defer; }

private:
    struct Listed {             // a picture on an atlas page, as an index gives it
        std::string page;       // full path of the page file
        int x = 0, y = 0, width = 0, height = 0;
    };
    struct Found {              // where an asset name leads
        std::string key;        // its full path; empty when nowhere
        const Listed* listed = nullptr;  // its place on a page, or null for a file of its own
        const std::unordered_map<std::string, Listed>* index = nullptr;  // the index that lists it
    };
    using Index = std::unordered_map<std::string, Listed>;  // by asset name

    TextureCache() = default;
    Found locate(const std::string& name) const;
    const Index& indexOf(const std::string& directory) const;  // read on first use; empty when none
    Texture* pageAt(const std::string& path, const Index& index);
    Texture* deferredFile(const std::string& path);  // a picture of its own, decoded when read
    Texture* load(const std::string& filename, bool decode);  // decode: a picture of its own at once

    std::unordered_map<std::string, RefPtr<Texture>> pictures_;  // by full path or memory key
    std::unordered_map<std::string, RefPtr<Texture>> pages_;   // atlas pages by full path
    mutable std::unordered_map<std::string, Index> indexes_;   // by search directory
    bool deferDecoding_ = false;                               // pictures wait until their pixels are read
};

}  // namespace eng
