/*
 * Plays flip-book animations on a sprite and records, frame by frame, which picture it shows. The
 * fixture writes small image files, puts a sprite showing the ship picture into a scene, and reads
 * the picture back from the texture's key after each step. Because a reading is taken after its
 * frame, a picture's first reading is on the frame that completes the one before it. The tests
 * also cover repeats, built-in loops, reversal, restoring the original picture and targets that
 * are not sprites.
 */
#include "engine/Animate.h"

#include "engine/Repeat.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "support/LogCapture.h"
#include "support/TestAssets.h"
#include "support/UiScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using eng::Animate;
using eng::Animation;

// The shield's flip-book: three pictures of different sizes, so that a sprite's size tells
// which one it shows.
class AnimateTest : public ::testing::Test {
protected:
    AnimateTest() {
        // The files have to exist before Sprite::create() and the tests' createWithFiles() calls
        // look for them.
        assets_.image("shield_1.png", 10, 10);
        assets_.image("shield_2.png", 20, 20);
        assets_.image("shield_3.png", 30, 30);
        assets_.image("ship.png", 5, 5);
        sprite_ = eng::Sprite::create("ship.png");
        ui_.add(sprite_);
    }

    // Which picture the sprite shows after each of the next `count` frames.
    std::vector<std::string> shownOver(int count) {
        std::vector<std::string> shown;
        for (int i = 0; i < count; ++i) {
            // Step first, then look: entry i is the picture after frame i + 1.
            ui_.frames(1);
            std::string key = sprite_->getTexture()->getKey();
            // Keeps what lies between the last slash and the last dot. In "a/shield_1.png" these
            // are at 1 and 10, so 8 characters from position 2 give "shield_1".
            shown.push_back(key.substr(key.rfind('/') + 1, key.rfind('.') - key.rfind('/') - 1));
        }
        return shown;
    }

    static std::vector<std::string> repeated(const std::string& name, int times) {
        return std::vector<std::string>(static_cast<std::size_t>(times), name);
    }
    static std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    }

    // Members are destroyed in reverse order, so the scene goes before the assets it draws on.
    test::TestAssets assets_;
    test::UiScene ui_;
    eng::Sprite* sprite_ = nullptr;
};

TEST_F(AnimateTest, EachPictureStaysForItsDelayInWholeFramesAndTheLastOneStays) {
    Animation* shield = Animation::createWithFiles({"shield_2.png", "shield_3.png", "shield_1.png"}, 0.1f);
    Animate* animate = Animate::create(shield);
    EXPECT_EQ(animate->getDurationFrames(), 18);
    sprite_->runAction(animate);

    // Each picture lasts 6 frames. The reading after frame 6 already shows the second, which
    // leaves 5 for the first, then 6, and the last runs from frame 12 through 20, two frames past
    // the action's end.
    EXPECT_EQ(shownOver(20), joined({repeated("shield_2", 5), repeated("shield_3", 6), repeated("shield_1", 9)}));
    EXPECT_EQ(sprite_->getContentSize(), eng::Size(10, 10)) << "the size follows the picture";
    EXPECT_EQ(sprite_->getNumberOfRunningActions(), 0u);
}

TEST_F(AnimateTest, RepeatedItStartsOverFromTheFirstPicture) {
    Animation* pacman = Animation::createWithFiles({"shield_1.png", "shield_2.png"}, 0.05f);
    sprite_->runAction(eng::Repeat::create(Animate::create(pacman), 2));
    // A run is 6 frames. Frame 6 ends the first run and already shows the second run's first
    // picture, so shield_1 appears after frames 6 to 8 and shield_2 from 9 on.
    EXPECT_EQ(shownOver(13), joined({repeated("shield_1", 2), repeated("shield_2", 3), repeated("shield_1", 3),
                                     repeated("shield_2", 5)}));
}

TEST_F(AnimateTest, LoopsInsideTheAnimationCountTowardsItsDuration) {
    Animation* fire = Animation::createWithFiles({"shield_1.png", "shield_2.png"}, 0.05f, 3);
    // Two pictures of 0.05 s, played three times.
    EXPECT_FLOAT_EQ(fire->getDuration(), 0.3f);
    Animate* animate = Animate::create(fire);
    EXPECT_EQ(animate->getDurationFrames(), 18);
    sprite_->runAction(animate);
    auto shown = shownOver(18);
    // Index 1 is frame 2, and the pictures change every 3 frames. Loops begin at frames 6 and 12.
    // Frame 18 would be the start of a fourth, but the last picture stays.
    EXPECT_EQ(shown[1], "shield_1");
    EXPECT_EQ(shown[2], "shield_2");
    EXPECT_EQ(shown[5], "shield_1") << "second loop";
    EXPECT_EQ(shown[8], "shield_2");
    EXPECT_EQ(shown[13], "shield_1") << "third loop";
    EXPECT_EQ(shown[17], "shield_2");
}

TEST_F(AnimateTest, GivesTheSpriteItsOwnPictureBackWhenAskedEvenWhenStoppedEarly) {
    // Held because two actions use it, with frames stepped in between.
    eng::RefPtr<Animation> once = Animation::createWithFiles({"shield_2.png", "shield_3.png"}, 0.1f);
    once->setRestoreOriginalFrame(true);
    sprite_->runAction(Animate::create(once.get()));
    // Frame 12 is the end of the run, and the restore happens in that same frame.
    EXPECT_EQ(shownOver(12).back(), "ship");
    EXPECT_EQ(sprite_->getContentSize(), eng::Size(5, 5));

    eng::Action* again = sprite_->runAction(Animate::create(once.get()));
    EXPECT_EQ(shownOver(7).back(), "shield_3");
    // Stopped 7 frames into 12. The picture must be back at once, as no frame is stepped before
    // the check.
    sprite_->stopAction(again);
    EXPECT_EQ(sprite_->getTexture()->getKey(), assets_.path() + "/ship.png");
}

TEST_F(AnimateTest, MissingPicturesAreLeftOutAndANonSpriteTargetOnlyTakesTime) {
    test::LogCapture log;
    eng::RefPtr<Animation> partial = Animation::createWithFiles({"shield_1.png", "shield_9.png", "shield_2.png"}, 0.1f);
    EXPECT_EQ(partial->getFrames().size(), 2u);
    EXPECT_TRUE(log.contains("shield_9.png"));
    EXPECT_EQ(Animate::create(nullptr), nullptr);

    eng::Node* plain = eng::Node::create();
    ui_.add(plain);
    plain->runAction(Animate::create(partial.get()));
    // The two pictures that were found make 12 frames, so the action is over by frame 13 although
    // a plain node has no picture to change.
    ui_.frames(13);
    EXPECT_EQ(plain->getNumberOfRunningActions(), 0u);
}

TEST_F(AnimateTest, ReversedItPlaysThePicturesBackwards) {
    Animation* shield = Animation::createWithFiles({"shield_1.png", "shield_2.png", "shield_3.png"}, 0.05f);
    sprite_->runAction(Animate::create(shield)->reverse());
    auto shown = shownOver(9);
    // Three frames each from the back: frame 1 shows the third picture, frame 4 the second and
    // frame 9 the first.
    EXPECT_EQ(shown[0], "shield_3");
    EXPECT_EQ(shown[3], "shield_2");
    EXPECT_EQ(shown[8], "shield_1");
}

}  // namespace
