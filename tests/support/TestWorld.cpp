/*
 * Puts the engine's process-wide singletons into a known state before each test and undoes that
 * afterwards. SetUp installs recorders and keeps plain pointers to them, so these are good only
 * until TearDown uninstalls them. Touches and keys are merely queued on the director's dispatcher;
 * a test has to step a frame before they take effect, which tap and drag do themselves.
 */
#include "support/TestWorld.h"

#include "app/GameEvents.h"

#include "engine/AudioEngine.h"
#include "engine/AutoreleasePool.h"
#include "engine/BackgroundWorker.h"
#include "engine/Director.h"
#include "engine/EventListenerKeyboard.h"
#include "engine/FileUtils.h"
#include "engine/KeyValueStore.h"
#include "engine/MainThreadQueue.h"
#include "engine/MessageBox.h"
#include "engine/Random.h"
#include "engine/TextureCache.h"
#include "engine/WallClock.h"

#include <cmath>

namespace test {

void TestWorld::SetUp() {
    eng::Director::instance().reset();
    GameEvents::clear();
    log_ = std::make_unique<LogCapture>();
    dataDir_ = std::make_unique<TempDir>();
    // A failed ASSERT leaves SetUp here, so the members set further down stay null; TearDown still
    // runs.
    ASSERT_TRUE(eng::FileUtils::instance().setWritablePath(dataDir_->path()));
    eng::KeyValueStore::instance().reload();
    assets_ = std::make_unique<TestAssets>();
#ifdef ZELBRIN_ASSET_DIR
    // Added after assets_ has saved the search paths, so destroying assets_ removes this one too.
    eng::FileUtils::instance().addSearchPath(ZELBRIN_ASSET_DIR);
#endif
    // The pack's pictures are decoded only where a test reads or draws their pixels.
    eng::TextureCache::instance().setDeferDecoding(true);
    eng::Random::seed(kSeed);
    eng::WallClock::setOverride(kClock);

    auto audio = std::make_unique<eng::RecordingAudioEngine>();
    // The plain pointer is taken before the move, which leaves audio empty.
    audio_ = audio.get();
    eng::AudioEngine::install(std::move(audio));
    auto boxes = std::make_unique<eng::RecordingMessageBox>();
    messageBoxes_ = boxes.get();
    eng::MessageBox::install(std::move(boxes));
    // Frames are counted from here, whatever total the director has already reached.
    startFrame_ = eng::Director::instance().getTotalFrames();
}

void TestWorld::TearDown() {
    // Scenes go first: their destructors may still log, play sounds or write files.
    eng::Director::instance().reset();
    // Pictures still being unpacked hand their results over before the queue is emptied.
    eng::BackgroundWorker::instance().waitUntilIdle();
    eng::MainThreadQueue::instance().clear();
    eng::AutoreleasePool::instance().drain();
    eng::AudioEngine::install(nullptr);
    eng::MessageBox::install(nullptr);
    audio_ = nullptr;
    messageBoxes_ = nullptr;
    eng::WallClock::setOverride(std::nullopt);
    assets_.reset();
    eng::TextureCache::instance().setDeferDecoding(false);
    dataDir_.reset();
    eng::KeyValueStore::instance().resetForTests();
    // The capture goes last, so that lines logged during the steps above still land in it.
    log_.reset();
}

void TestWorld::stepFrames(int64_t frames) {
    for (int64_t i = 0; i < frames; ++i) eng::Director::instance().stepFrame();
}

void TestWorld::stepSeconds(double seconds) { stepFrames(std::llround(seconds * 60.0)); }

int64_t TestWorld::frame() const { return eng::Director::instance().getTotalFrames() - startFrame_; }

void TestWorld::touchBegan(eng::Vec2 at, int finger) {
    eng::Director::instance().eventDispatcher().queueTouchBegan(finger, at);
}

void TestWorld::touchMoved(eng::Vec2 at, int finger) {
    eng::Director::instance().eventDispatcher().queueTouchMoved(finger, at);
}

void TestWorld::touchEnded(eng::Vec2 at, int finger) {
    eng::Director::instance().eventDispatcher().queueTouchEnded(finger, at);
}

void TestWorld::touchCancelled(eng::Vec2 at, int finger) {
    eng::Director::instance().eventDispatcher().queueTouchCancelled(finger, at);
}

void TestWorld::tap(eng::Vec2 at) {
    touchBegan(at);
    stepFrames(1);
    touchEnded(at);
    stepFrames(1);
}

void TestWorld::drag(eng::Vec2 from, eng::Vec2 to, int steps) {
    touchBegan(from);
    stepFrames(1);
    for (int i = 1; i <= steps; ++i) {
        // Each point is computed from the start, so rounding does not build up: x from 0 to 100 in
        // 4 steps gives 25, 50, 75, 100, and the drag takes 6 frames. With 0 steps the loop and
        // its division are skipped.
        touchMoved(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
        stepFrames(1);
    }
    touchEnded(to);
    stepFrames(1);
}

void TestWorld::backKey() {
    eng::Director::instance().eventDispatcher().queueKeyReleased(static_cast<int>(eng::KeyCode::Back));
}

}  // namespace test
