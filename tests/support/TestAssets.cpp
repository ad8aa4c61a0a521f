/*
 * Gives a test its own asset directory, puts it on the engine's search paths and fills it with
 * images, files and a font on request. The constructor and destructor bracket the change to the
 * shared FileUtils, so these objects should be destroyed in reverse order of creation.
 */
#include "support/TestAssets.h"

#include "engine/FileUtils.h"
#include "engine/FontCache.h"
#include "engine/TextureCache.h"
#include "support/TestImage.h"

#include <filesystem>
#include <fstream>

namespace test {

TestAssets::TestAssets() {
    savedSearchPaths_ = eng::FileUtils::instance().getSearchPaths();
    eng::FileUtils::instance().addSearchPath(dir_.path(), true);
    std::filesystem::create_directories(dir_.file("fonts"));
    std::error_code ignored;
    // A link can be made even when its target does not exist, so a missing font shows up only once
    // something loads it.
    std::filesystem::create_symlink(kSystemRoboto, dir_.file(kFont), ignored);
}

TestAssets::~TestAssets() {
    // The caches are emptied so that a later test using the same file names does not get this
    // one's pictures. dir_ is a member and goes after this body, so the files still exist here.
    eng::TextureCache::instance().removeAll();
    eng::FontCache::instance().removeAll();
    eng::FileUtils::instance().setSearchPaths(savedSearchPaths_);
}

namespace {

// Names may reach into folders of the asset directory ("atlas/page_1.png").
std::string madeRoomFor(const std::string& full) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(full).parent_path(), ignored);
    return full;
}

}  // namespace

std::string TestAssets::image(const std::string& name, int width, int height, eng::Color4B rgba) {
    std::string full = madeRoomFor(dir_.file(name));
    makeTestImage(full, width, height, rgba);
    return full;
}

std::string TestAssets::image(const std::string& name, int width, int height,
                              const std::function<eng::Color4B(int x, int y)>& pixel) {
    std::string full = madeRoomFor(dir_.file(name));
    makeTestImage(full, width, height, pixel);
    return full;
}

std::string TestAssets::file(const std::string& name, const std::string& content) {
    std::string full = madeRoomFor(dir_.file(name));
    // The temporary stream closes at the end of this statement, so the content is written out
    // before the path is returned.
    std::ofstream(full, std::ios::binary | std::ios::trunc) << content;
    return full;
}

}  // namespace test
