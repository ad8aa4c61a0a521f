/*
 * Turns an asset name into a full path first, then into a texture. locate walks the search
 * directories and reads an index through indexOf the first time it meets a directory; load then
 * returns the kept picture for that path, cuts a region from a page that pageAt supplies, or reads
 * a file of its own. Names that differ but lead to the same path therefore share one texture.
 * pictures_ and pages_ hold the references that keep textures alive, while indexes_ holds the rows
 * that Found points into, so a Found must not outlive a call to removeAll.
 */
#include "engine/TextureCache.h"

#include "engine/FileUtils.h"
#include "engine/ImageDecoder.h"
#include "engine/Log.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <sstream>

namespace eng {

namespace {

// The whole cell must be a number from 0 to 65536. "12" gives 12; "12px" fails because parsing
// stops before the end, "-3" fails the range check, and an empty cell fails in from_chars itself.
std::optional<int> pixelsFrom(const std::string& text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 65536) return std::nullopt;
    return value;
}

// A page named by an index stays inside the index's directory.
bool isPlainRelative(const std::string& name) {
    return !name.empty() && name.front() != '/' && name.find("..") == std::string::npos;
}

}  // namespace

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

// ---------------------------------------------------------------- finding

const TextureCache::Index& TextureCache::indexOf(const std::string& directory) const {
    if (auto it = indexes_.find(directory); it != indexes_.end()) return it->second;
    // The empty entry is made before the file is looked for, so a directory without a readable
    // index is remembered as such and not tried again until removeAll. References to entries stay
    // valid while the map grows, which lets locate hand out pointers into them.
    Index& index = indexes_[directory];
    FileUtils& files = FileUtils::instance();
    // Directory and name are joined as they stand, here and in locate, so a search path has to
    // bring its own trailing slash.
    const std::string path = directory + kIndexName;
    if (!files.isFileExist(path)) return index;
    std::optional<std::string> text = files.getStringFromFile(path);
    if (!text) return index;
    std::istringstream lines(*text);
    int number = 0, bad = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cells;
        std::istringstream row(line);
        for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(cell);
        // A two-cell row is accepted without a log line and adds nothing to the index; locate then
        // finds that name by looking for the file.
        if (cells.size() == 2) continue;  // a file of its own
        std::optional<int> x, y, w, h;
        if (cells.size() == 6) x = pixelsFrom(cells[2]), y = pixelsFrom(cells[3]), w = pixelsFrom(cells[4]),
                               h = pixelsFrom(cells[5]);
        // Zero is allowed for x and y, since a picture may touch the page's edge, but not for
        // width or height. Whether the rectangle fits on the page is not known here, as no page
        // has been opened yet.
        if (cells.size() != 6 || !isPlainRelative(cells[1]) || !x || !y || !w || !h || *w == 0 || *h == 0) {
            // Only the first bad row of an index is logged, though all bad rows are counted and
            // skipped. The good rows around them still take effect.
            if (bad++ == 0) ENG_LOG("TextureCache: %s line %d is no picture's place; skipped", path.c_str(), number);
            continue;
        }
        // When a name is listed twice, the later row replaces the earlier one.
        index[cells[0]] = Listed{directory + cells[1], *x, *y, *w, *h};
    }
    return index;
}

TextureCache::Found TextureCache::locate(const std::string& name) const {
    if (name.empty()) return {};
    FileUtils& files = FileUtils::instance();
    // An absolute name is only checked as a file: neither the search directories nor their indexes
    // are consulted. An empty key tells the caller that nothing was found.
    if (name.front() == '/') return {files.isFileExist(name) ? name : ""};
    for (const std::string& directory : files.getSearchPaths()) {
        // The directory's own index knows its pictures best: a stray file of an older pack
        // beside it never stands in for the page.
        const Index& index = indexOf(directory);
        // The key is the path the picture would have as a file, although no such file need exist.
        // Directories are tried in order, so an index or a file in an earlier directory wins over
        // both in a later one.
        if (auto it = index.find(name); it != index.end()) return {directory + name, &it->second, &index};
        std::string candidate = directory + name;
        if (files.isFileExist(candidate)) return {candidate};
    }
    // Last resort: the name exactly as given, without a search directory in front.
    return {files.isFileExist(name) ? name : ""};
}

// Returns the page at the given path, or null when it cannot be read. A page that failed is not
// remembered, so the next picture on it tries again.
Texture* TextureCache::pageAt(const std::string& path, const Index& index) {
    if (auto it = pages_.find(path); it != pages_.end()) return it->second.get();
    // The first picture asked for from an index brings in every page it names.
    std::vector<std::string> all{path};
    // Many rows share a page, so each path is collected once. With pictures on pages A, B, A and B
    // asked for, the list becomes B, A.
    for (const auto& [name, listed] : index)
        if (std::find(all.begin(), all.end(), listed.page) == all.end()) all.push_back(listed.page);
    // The map has no fixed order; sorting makes the reading order repeatable. The requested page
    // keeps its place at the front.
    std::sort(all.begin() + 1, all.end());
    FileUtils& files = FileUtils::instance();
    std::vector<const Texture*> read;
    for (const std::string& file : all) {
        // Needed when an earlier call read the other pages but failed on the requested one: those
        // already known are neither read nor replaced.
        if (pages_.count(file)) continue;
        std::optional<std::vector<uint8_t>> bytes = files.getDataFromFile(file);
        Texture* page = bytes ? Texture::createDeferred(std::move(*bytes), file) : nullptr;
        if (!page) {
            ENG_LOG("TextureCache: the atlas page %s cannot be read", file.c_str());
            continue;
        }
        read.push_back(page);
        // From here the cache holds a reference, so the plain pointers in read stay good until
        // decodeTogether has run.
        pages_[file] = page;
    }
    // Pages take tens of milliseconds each to unpack: side by side, the wait is the largest one's.
    if (!deferDecoding_) Texture::decodeTogether(read);
    // Looked up afresh because the requested page may be one that failed; the other pages stay in
    // the cache even then.
    auto it = pages_.find(path);
    return it == pages_.end() ? nullptr : it->second.get();
}

// ---------------------------------------------------------------- loading

Texture* TextureCache::deferredFile(const std::string& path) {
    // Only the header is read now. A format whose size cannot be read that way (or a damaged
    // file) is decoded at once, so that what fails still fails here and says so.
    std::optional<std::vector<uint8_t>> bytes = FileUtils::instance().getDataFromFile(path);
    int width = 0, height = 0;
    // The bytes move into the texture, so they must not be used after this call.
    if (bytes && ImageDecoder::readImageSize(bytes->data(), bytes->size(), width, height))
        return Texture::createDeferred(std::move(*bytes), path);
    return ImageDecoder::decodeFile(path);
}

Texture* TextureCache::addImage(const std::string& filename) { return load(filename, !deferDecoding_); }

// Loads undecoded first and decodes as a second step, because decoding inside the loop would make
// each picture wait for the one before it. When decoding is deferred, the second step is left out.
void TextureCache::addImages(const std::vector<std::string>& filenames) {
    std::vector<const Texture*> loaded;
    for (const std::string& name : filenames)
        if (Texture* picture = load(name, false)) loaded.push_back(picture);
    if (!deferDecoding_) Texture::decodeTogether(loaded);
}

// The decode flag matters only for a picture with a file of its own; when a page is decoded is
// settled in pageAt by deferDecoding_. A failure returns null and stores nothing, so a later call
// tries again.
Texture* TextureCache::load(const std::string& filename, bool decode) {
    if (filename.empty()) {
        ENG_LOG("TextureCache: no image name given");
        return nullptr;
    }
    Found found = locate(filename);
    if (found.key.empty()) {
        ENG_LOG("TextureCache: image \"%s\" not found", filename.c_str());
        return nullptr;
    }
    // This check has to use the resolved path, not the name given, or one picture could be loaded
    // under several names.
    if (auto it = pictures_.find(found.key); it != pictures_.end()) return it->second.get();
    Texture* picture = nullptr;
    if (found.listed) {
        const Listed& at = *found.listed;
        Texture* page = pageAt(at.page, *found.index);
        if (!page) return nullptr;
        picture = Texture::createRegion(page, at.x, at.y, at.width, at.height, found.key);
    } else if (!decode) {
        picture = deferredFile(found.key);
    } else {
        picture = ImageDecoder::decodeFile(found.key);
    }
    if (!picture) return nullptr;
    pictures_[found.key] = picture;
    return picture;
}

// The map is touched only after decoding has succeeded, which is what keeps the old texture in
// place on failure.
Texture* TextureCache::addImageFromMemory(const std::string& key, const std::vector<uint8_t>& bytes) {
    Texture* texture = ImageDecoder::decodeMemory(bytes, key);
    if (!texture) return nullptr;
    pictures_[key] = texture;
    return texture;
}

// ---------------------------------------------------------------- lookup and forgetting

Texture* TextureCache::getTextureForKey(const std::string& key) const {
    // The key is tried as it stands first, so memory keys and full paths are found without a file
    // check. Only then is it resolved as an asset name, which may read an index but never loads a
    // picture.
    auto it = pictures_.find(key);
    if (it == pictures_.end()) it = pictures_.find(locate(key).key);
    return it == pictures_.end() ? nullptr : it->second.get();
}

void TextureCache::removeTextureForKey(const std::string& key) {
    // Drops the cache's own reference to the picture. The page it was cut from stays in pages_, so
    // loading the picture again does not read the page again.
    if (pictures_.erase(key) == 0) pictures_.erase(locate(key).key);
}

void TextureCache::removeAll() {
    pictures_.clear();
    pages_.clear();
    indexes_.clear();
}

}  // namespace eng
