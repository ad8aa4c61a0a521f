/*
 * Steers the demo as a state machine laid over the autopilot. beforeFrame either queues the
 * script's own input or hands the frame to the autopilot; afterFrame reads the game's new events
 * to move the phase on, schedule pictures and decide the end. Both ask for pictures through a
 * single slot naming one frame, and once that frame is drawn pictureDrawn saves it and keeps a
 * half-size copy. runEnded joins the copies into the sheet, so it has to come after the last
 * picture.
 */
#include "desktop/DemoScript.h"

#include "app/GameEvents.h"
#include "battle/GameScene.h"
#include "crossmarketing/CMView.h"
#include "desktop/OutputFile.h"
#include "desktop/RunRecorder.h"
#include "desktop/RunReport.h"
#include "engine/Director.h"
#include "engine/EventListenerKeyboard.h"
#include "engine/Log.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "engine/SdlRenderer.h"
#include "engine/TransitionScene.h"
#include "menus/ReadyScene.h"
#include "save/SaveDatabase.h"
#include "save/SaveStatements.h"

#include <algorithm>

namespace {

constexpr int kFinger = 0;
// Works out at (261, 1004).
const eng::Vec2 kHomeButton{1242.0f / 2 - 360, 2208.0f / 2 - 100};  // in the pause menu

eng::EventDispatcher& input() { return eng::Director::instance().eventDispatcher(); }

// Null while a transition runs, so callers neither time nor tap a title that is still on its way
// in. The title is expected as the scene's first child.
ReadyScene* runningTitle() {
    eng::Scene* scene = eng::Director::instance().getRunningScene();
    if (!scene || dynamic_cast<eng::TransitionScene*>(scene) || scene->getChildren().empty()) return nullptr;
    return dynamic_cast<ReadyScene*>(scene->getChildren().front());
}

// Searches the node and everything below it. Callers pass the title's parent, so that a promotion
// lying beside the title is found as well.
bool promotionUp(eng::Node* node) {
    if (!node) return false;
    if (auto* promo = dynamic_cast<CMView*>(node); promo && promo->touchActive) return true;
    for (eng::Node* child : node->getChildren())
        if (promotionUp(child)) return true;
    return false;
}

// A hidden ancestor hides the button too, hence the walk to the root. A button with running
// actions may still be moving, and a tap aimed at its present centre could miss.
bool pressable(const eng::MenuItem* button) {
    if (!button || !button->isEnabled() || !button->isRunning()) return false;
    for (const eng::Node* n = button; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return button->getNumberOfRunningActions() == 0;
}

eng::Vec2 centreOf(const eng::Node* node) {
    const eng::Size size = node->getContentSize();
    return node->convertToWorldSpace({size.width / 2, size.height / 2});
}

// Half the size, each pixel the mean of four.
template <class Out>
Out halved(const eng::SdlRenderer::Image& image) {
    // The result type is a parameter because DemoScript's Picture is private and cannot be named
    // here. An odd last row or column is dropped: a width of 5 gives 2.
    Out out;
    out.width = image.width / 2;
    out.height = image.height / 2;
    out.rgba.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4, 0);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        sum += image.rgba[((static_cast<std::size_t>(y) * 2 + dy) * image.width + x * 2 + dx) * 4 + c];
                out.rgba[(static_cast<std::size_t>(y) * out.width + x) * 4 + c] = static_cast<uint8_t>(sum / 4);
            }
    return out;
}

}  // namespace

bool DemoScript::prepareSave() {
    if (!SaveDatabase::createDefaults()) return false;
    // A player who has been to the first boss before, starting again from stage 1.
    return SaveDatabase::write(SaveStatements::kUpdateStages, kBossStage, 1);
}

// ---------------------------------------------------------------- the frame loop

void DemoScript::tap(eng::Vec2 at, int64_t frame) {
    input().queueTouchBegan(kFinger, at);
    tapAt_ = at;
    tapHeld_ = true;
    lastTap_ = frame;
}

// There is one slot, and a second request replaces the first, so callers check pictureAt_ before
// asking.
void DemoScript::want(int64_t frame, const char* name) {
    pictureAt_ = frame;
    pictureName_ = name;
}

void DemoScript::beforeFrame(int64_t frame) {
    // The release takes a frame of its own, before anything else is considered, so that press and
    // release never fall into the same frame.
    if (tapHeld_) {
        input().queueTouchEnded(kFinger, tapAt_);
        tapHeld_ = false;
        return;
    }
    if (frame <= doorHoldUntil_) return;  // the finger stays where it is
    switch (phase_) {
    case Phase::FirstTitle: {
        ReadyScene* title = runningTitle();
        if (title && title != screen_) {
            screen_ = title;
            screenSince_ = frame;
        }
        // The title is looked at once it has settled (and any promotion over it is closed);
        // then the autopilot presses GO.
        if (title && (!titleShot_ || pictureAt_ >= frame) && !promotionUp(title->getParent())) {
            // A title first seen at frame 100 is asked for at 210 and pictured at 211. The return
            // below keeps the autopilot from pressing GO until 212, when the picture has been
            // taken.
            if (frame - screenSince_ >= kTitleWaitFrames && title->startEnabled && pictureAt_ < frame) {
                want(frame + 1, "title");
                titleShot_ = true;
            }
            return;
        }
        break;
    }
    case Phase::Pausing: {
        GameScene* battle = RunRecorder::runningBattle();
        // Negative means the back key has not been pressed yet. Once it is set, the autopilot gets
        // no more frames in this phase, and HOME is tapped 50 frames later.
        if (pausedAt_ < 0) {
            if (battle && battle->record.nowStage >= 2 && !battle->run.notStarted && !battle->run.isOver &&
                stageTwoFrom_ >= 0 && frame - stageTwoFrom_ >= kStageTwoFrames) {
                input().queueTouchEnded(kFinger, battle->drag.touchPos);  // the autopilot's finger lifts
                input().queueKeyReleased(static_cast<int>(eng::KeyCode::Back));
                pausedAt_ = frame;
                return;
            }
            break;  // the autopilot plays on until then
        }
        if (frame - pausedAt_ >= kPauseFrames) {
            tap(kHomeButton, frame);
            phase_ = Phase::BackToTitle;
            // Forgetting the old pointer makes the next title count as new, with its own wait,
            // even if it lands at the same address.
            screen_ = nullptr;
        }
        return;
    }
    case Phase::BackToTitle: {
        ReadyScene* title = runningTitle();
        if (!title) return;
        if (title != screen_) {
            screen_ = title;
            screenSince_ = frame;
        }
        // Leaving the switch, unlike returning, gives the frame to the autopilot, so the script
        // taps no arrow under a promotion.
        if (promotionUp(title->getParent())) break;
        if (title->now_stage >= kBossStage || !title->nextArrow) {
            phase_ = Phase::BossFight;  // GO is the autopilot's
            break;
        }
        // A tap at frame 500 lifts at 501, and the next arrow press comes at 520 at the earliest.
        if (frame - screenSince_ >= kTitleWaitFrames && frame - lastTap_ >= kTapGapFrames &&
            pressable(title->nextArrow))
            tap(centreOf(title->nextArrow), frame);
        return;
    }
    case Phase::Playing:
    case Phase::BossFight:
        break;
    }
    pilot_.beforeFrame(frame);
}

void DemoScript::afterFrame(int64_t frame) {
    // The autopilot follows every frame, even those in which the script held back its input, so
    // its own account of the run stays complete.
    pilot_.afterFrame(frame);
    const std::vector<GameEvent>& events = GameEvents::events();
    // A list shorter than what was already read has been started anew, so reading begins again at
    // its front.
    if (events.size() < eventsSeen_) eventsSeen_ = 0;
    for (; eventsSeen_ < events.size(); ++eventsSeen_) {
        const GameEvent& e = events[eventsSeen_];
        const int stage = e.detail.value_or(0);
        if (e.name == GameEvents::kStartGame) {
            if (phase_ == Phase::FirstTitle) phase_ = Phase::Playing;
            if (stage == kBossStage) fightFrom_ = e.frame;
            if (stage == 2 && phase_ == Phase::Playing) {
                // Requiring Playing lets the pause happen once: after it the phase only moves on
                // towards the boss fight.
                stageTwoFrom_ = e.frame;
                phase_ = Phase::Pausing;
            }
        } else if (e.name == GameEvents::kClockOut && !doorShot_ && stage < kBossStage) {
            // With the clock out at frame 3000, the picture is due at 3040 and beforeFrame queues
            // nothing up to and including that frame, which keeps the finger still for it.
            doorShotAt_ = e.frame + kDoorDelayFrames;
            doorHoldUntil_ = doorShotAt_;
        } else if (e.name == GameEvents::kBossCreated && !bossShot_) {
            bossShotAt_ = e.frame + kBossDelayFrames;
        }
    }
    GameScene* battle = RunRecorder::runningBattle();
    const int64_t next = frame + 1;
    // A picture already booked for the next frame keeps its slot. The moments below compare with
    // >=, so one that is passed over here is taken on a later frame.
    if (pictureAt_ >= next) return;  // one picture a frame
    if (!bulletsShot_ && battle && static_cast<int>(battle->field.bullets.size()) >= kBulletsWorthAPicture) {
        want(next, "bullets");
        bulletsShot_ = true;
    } else if (!doorShot_ && doorShotAt_ >= 0 && next >= doorShotAt_) {
        want(next, "door");
        doorShot_ = true;
    } else if (!bossShot_ && bossShotAt_ >= 0 && next >= bossShotAt_ && battle && !battle->field.bosses.empty()) {
        want(next, "boss");
        bossShot_ = true;
    }
    // The door picture is not waited for. The next line caps the fight at 1500 frames from its
    // start, in case the bullets or the boss never get their picture.
    if (bossShot_ && bulletsShot_ && endAt_ < 0) endAt_ = next + kAfterShotsFrames;
    if (fightFrom_ >= 0 && frame - fightFrom_ >= kLongestFightFrames && endAt_ < 0) endAt_ = frame;
    if (endAt_ >= 0 && frame >= endAt_) done_ = true;
}

// ---------------------------------------------------------------- the pictures

void DemoScript::pictureDrawn(int64_t frame, eng::SdlRenderer& renderer) {
    if (frame != pictureAt_) return;
    std::optional<eng::SdlRenderer::Image> image = renderer.readDesignArea();
    if (!image) return;
    const std::string path = folder_ + "/demo-" + std::to_string(taken_.size() + 1) + "-" + pictureName_ + ".png";
    // The moment is counted even if writing fails, so file numbers do not repeat, while written_
    // lists only files that were saved. The first title picture is demo-1-title.png.
    taken_.push_back(pictureName_);
    if (OutputFile::writeScreenshot(path, eng::SdlRenderer::encodePng(*image))) written_.push_back(path);
    images_.push_back(halved<Picture>(*image));
}

void DemoScript::runEnded() {
    if (images_.empty()) return;
    // One row, in the order they were taken, on the menus' pale floor.
    constexpr int kMargin = 16;
    eng::SdlRenderer::Image sheet;
    for (const auto& image : images_) {
        sheet.width += image.width + kMargin;
        sheet.height = std::max(sheet.height, image.height + 2 * kMargin);
    }
    // Each picture brought the margin on its left, and this adds the one on the far right: two
    // pictures 600 wide make 16 + 600 + 16 + 600 + 16 = 1248.
    sheet.width += kMargin;
    sheet.rgba.resize(static_cast<std::size_t>(sheet.width) * static_cast<std::size_t>(sheet.height) * 4);
    for (std::size_t i = 0; i < sheet.rgba.size(); i += 4) {
        sheet.rgba[i] = 228;
        sheet.rgba[i + 1] = 234;
        sheet.rgba[i + 2] = 237;
        sheet.rgba[i + 3] = 255;
    }
    int left = kMargin;
    // Pictures are copied row by row, since the sheet's rows are longer than theirs. All start one
    // margin from the top, so a shorter one leaves floor below it.
    for (const auto& image : images_) {
        for (int y = 0; y < image.height; ++y)
            std::copy_n(&image.rgba[static_cast<std::size_t>(y) * image.width * 4],
                        static_cast<std::size_t>(image.width) * 4,
                        &sheet.rgba[(static_cast<std::size_t>(y + kMargin) * sheet.width + left) * 4]);
        left += image.width + kMargin;
    }
    const std::string path = folder_ + "/demo-sheet.png";
    if (OutputFile::writeScreenshot(path, eng::SdlRenderer::encodePng(sheet))) written_.push_back(path);
}

void DemoScript::addToReport(RunReport& report) const {
    pilot_.addToReport(report);
    std::string json = "{\"pictures\": [";
    // The comma goes before every entry but the first, so an empty list comes out as [].
    // "finished" stays false when the run stopped before the script reached its end.
    for (std::size_t i = 0; i < taken_.size(); ++i) json += (i ? ", \"" : "\"") + taken_[i] + "\"";
    json += "], \"files\": [";
    for (std::size_t i = 0; i < written_.size(); ++i) json += (i ? ", \"" : "\"") + written_[i] + "\"";
    json += "], \"finished\": ";
    json += done_ ? "true" : "false";
    report.sections.push_back({"demo", json + "}"});
}
