/*
 * Gives a sprite its picture from a local copy or a download, and works out the file name such a
 * copy has. init() hands either source to CMWebSpriteManager, which later calls spriteLoad() with
 * the finished texture. The sprite's name links it to that work, so it must not be changed from
 * outside.
 */
#include "crossmarketing/CMWebSprite.h"

#include "crossmarketing/CMWebSpriteManager.h"
#include "engine/FileUtils.h"
#include "engine/ImageDecoder.h"
#include "engine/Texture.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

CMWebSprite* CMWebSprite::create(const std::string& url, std::function<void()> loadCallback) {
    return eng::createAutoreleased<CMWebSprite>(url, std::move(loadCallback));
}

bool CMWebSprite::init(const std::string& url, std::function<void()> callback) {
    if (!eng::Sprite::init()) return false;
    loadCallback = std::move(callback);
    // A local copy from an earlier download is unpacked as a download would be, and under the
    // same bounds: whatever lies in the writable directory is no safer than the network.
    eng::FileUtils& files = eng::FileUtils::instance();
    std::string path = localPath(url);
    std::optional<std::vector<uint8_t>> copy =
        path.empty() || !files.isFileExist(path) ? std::nullopt : files.getDataFromFile(path);
    CMWebSpriteManager* manager = CMWebSpriteManager::getInstance();
    if (copy) {
        // Name and list entry come before decodeFor(), whose result finds the sprite by that name.
        // The empty copy path means nothing is written back.
        setName(std::to_string(manager->getWebSpriteIndex()));
        manager->addWebSprite(this);
        if (manager->decodeFor(getName(), url, std::move(*copy), "", true)) return true;
    }
    // Reached without a copy, or when decodeFor() refuses it at once; a copy that fails later in
    // unpacking is downloaded again by the manager.
    manager->downloadImage(this, url);
    return true;
}

CMWebSprite::~CMWebSprite() { CMWebSpriteManager::getInstance()->deleteWebSprite(this); }

// ---------------------------------------------------------------- the picture

void CMWebSprite::spriteLoad(eng::Texture* texture) {
    setTexture(texture);
    // The size is set before the callback runs, because CMView places its corner marks from it.
    if (texture) setContentSize(texture->getContentSize());
    callLoadCallback();
}

void CMWebSprite::callLoadCallback() {
    if (loadCallback) loadCallback();
}

// ---------------------------------------------------------------- local copies

std::string CMWebSprite::localFileName(const std::string& url) {
    if (url.empty()) return "";
    // 64-bit FNV-1a: the same name for the same address in every build and on every device.
    uint64_t hash = 0xcbf29ce484222325ull;
    // Unsigned, so that bytes above 127 hash alike whether or not plain char is signed.
    for (unsigned char c : url) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    // Sixteen hexadecimal digits and the closing zero.
    char name[17];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));

    // "pics/Cat.PNG?v=2" is cut to "pics/Cat.PNG" and yields ".png"; the hash above still covers
    // the query.
    std::string path = url.substr(0, url.find_first_of("?#"));
    while (!path.empty() && path.back() == '/') path.pop_back();
    std::string extension;
    // Whichever of dot and slash comes last decides, so in "v1.2/cat" the slash wins and the name
    // has no extension.
    std::size_t dot = path.find_last_of("./");
    if (dot != std::string::npos && path[dot] == '.') {
        for (char c : path.substr(dot + 1)) extension += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (extension != "png" && extension != "jpg" && extension != "jpeg") extension.clear();
    }
    return extension.empty() ? std::string(name) : std::string(name) + "." + extension;
}

std::string CMWebSprite::localPath(const std::string& url) {
    std::string name = localFileName(url);
    // Without this check an empty address would yield the path of the folder itself.
    if (name.empty()) return "";
    return eng::FileUtils::instance().getWritablePath() + kPictureFolder + name;
}
