/*
 * Gives the fuzz targets a private directory and puts the engine's shared state back between
 * inputs. setUp has to run first, because reset empties the directory that setUp made. The path
 * and the log line count sit in function-local statics, where the exit handler and the log sink
 * can reach them without a FuzzWorld object.
 */
#include "FuzzWorld.h"

#include "app/GameEvents.h"
#include "crossmarketing/CrossMarketing.h"
#include "engine/AutoreleasePool.h"
#include "engine/BackgroundWorker.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/Random.h"
#include "engine/WallClock.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fuzz {

namespace {

std::string& directory() {
    static std::string path;
    return path;
}

uint64_t& lines() {
    static uint64_t count = 0;
    return count;
}

void removeDirectory() {
    std::error_code ignored;
    if (!directory().empty()) std::filesystem::remove_all(directory(), ignored);
}

}  // namespace

void FuzzWorld::setUp() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zelbrin-fuzz-XXXXXX").string();
    // mkdtemp writes the final name over the six X's, so pattern holds the real path from here on.
    if (!::mkdtemp(pattern.data())) {
        std::perror("zelbrin fuzz: no temporary directory");
        std::abort();
    }
    directory() = pattern + "/";
    // directory() was first used before this registration, so its string is destroyed only after
    // the handler has run.
    std::atexit(removeDirectory);
    // Printing every log line would cost more than the input itself.
    eng::Log::setSink([](const std::string&) { ++lines(); });
    if (!eng::FileUtils::instance().setWritablePath(directory())) std::abort();
#ifdef ZELBRIN_ASSET_DIR
    eng::FileUtils::instance().addSearchPath(ZELBRIN_ASSET_DIR);
#endif
    // Every answer a target feeds in is handed to the handlers directly; nothing goes out.
    eng::HttpClient::instance().setNetworkEnabled(false);
}

void FuzzWorld::reset() {
    eng::Director::instance().reset();
    GameEvents::clear();
    std::error_code ignored;
    // Only the entries go; the directory itself stays, since the engine's writable path still
    // points to it.
    for (const auto& entry : std::filesystem::directory_iterator(directory(), ignored))
        std::filesystem::remove_all(entry.path(), ignored);
    eng::KeyValueStore::instance().resetForTests();
    CrossMarketing::getInstance()->resetForTests();
    eng::Random::seed(kSeed);
    eng::WallClock::setOverride(kClock);
}

void FuzzWorld::tearDown() {
    eng::Director::instance().reset();
    eng::BackgroundWorker::instance().waitUntilIdle();  // pictures still unpacking hand over first
    eng::MainThreadQueue::instance().clear();
    eng::AutoreleasePool::instance().drain();
    eng::KeyValueStore::instance().resetForTests();
    CrossMarketing::getInstance()->resetForTests();
    GameEvents::clear();
}

const std::string& FuzzWorld::dataDir() { return directory(); }

uint64_t FuzzWorld::logLines() { return lines(); }

// An exhausted input gives an empty string without touching data_. With five bytes and two already
// read, it returns the last three and left() becomes 0.
std::string FuzzBytes::rest() {
    std::string out;
    if (!empty()) out.assign(reinterpret_cast<const char*>(data_ + at_), size_ - at_);
    at_ = size_;
    return out;
}

}  // namespace fuzz
