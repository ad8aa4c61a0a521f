#pragma once

#include "desktop/Autopilot.h"
#include "desktop/FrameDriver.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The headless demo of `./run`: the game from its first launch, played as a player shows it to
// a friend. It waits on the title, presses GO and lets the autopilot fly stage 1 through the
// door into stage 2 (the ship waits under the open door a moment, to be seen); a few seconds in,
// the back key pauses the battle and HOME leads back to the title, where the arrows step to
// stage 10 (the demo's save has reached it before) and GO starts its boss fight. Pictures are
// taken at the moments worth showing (the title, the field at its fullest, the open door, the
// boss), then put side by side on one sheet.
class DemoScript : public FrameDriver {
public:
    static constexpr int kBossStage = 10;            // the second boss: a fight that fills the field
    static constexpr int kBulletsWorthAPicture = 150;  // the field is full from here on
    static constexpr int64_t kTitleWaitFrames = 110;   // a player looks at the title first
    static constexpr int64_t kStageTwoFrames = 6 * 60; // played before the pause
    static constexpr int64_t kPauseFrames = 50;        // the pause menu is read before HOME
    static constexpr int64_t kDoorDelayFrames = 40;    // the clock ran out: the exit sign shows
    static constexpr int64_t kBossDelayFrames = 150;   // the boss has flown in
    static constexpr int64_t kAfterShotsFrames = 120;  // the fight goes on a little on film
    static constexpr int64_t kLongestFightFrames = 25 * 60;  // the boss fight ends the demo by then
    static constexpr int64_t kTapGapFrames = 20;       // between two presses on a menu

    explicit DemoScript(std::string folder) : folder_(std::move(folder)) {}

    // Before the boot: the demo's save has reached the boss stage, and plays stage 1 next.
    static bool prepareSave();

    // the frame loop
    void beforeFrame(int64_t frame) override;
    void afterFrame(int64_t frame) override;
    bool finished() const override { return done_; }
    void runEnded() override;  // the sheet of pictures
    bool wantsPicture(int64_t frame) const override { return pictureAt_ == frame; }
    void pictureDrawn(int64_t frame, eng::SdlRenderer& renderer) override;

    // the run's outcome
    void addToReport(RunReport& report) const override;
    const std::vector<std::string>& pictures() const { return written_; }

private:
    enum class Phase { FirstTitle, Playing, Pausing, BackToTitle, BossFight };

    void want(int64_t frame, const char* name);  // a picture of that frame, under that name
    void tap(eng::Vec2 at, int64_t frame);       // down now, up with the next frame

    std::string folder_;                      // where pictures go
    Autopilot pilot_;                         // flies and presses whenever the script does not
    Phase phase_ = Phase::FirstTitle;
    std::size_t eventsSeen_ = 0;              // of the game's events
    int64_t screenSince_ = 0;                 // the frame the current title was first seen
    const void* screen_ = nullptr;            // that title (compared only)
    int64_t stageTwoFrom_ = -1;               // the frame stage 2 started
    int64_t pausedAt_ = -1;                   // the frame the back key paused it
    int64_t lastTap_ = -1000;
    bool tapHeld_ = false;                    // a tap is down; it lifts on the next frame
    eng::Vec2 tapAt_;
    int64_t pictureAt_ = -1;                  // the frame to be pictured next
    std::string pictureName_;
    std::vector<std::string> taken_;          // the moments pictured, in order
    bool titleShot_ = false, bulletsShot_ = false, doorShot_ = false, bossShot_ = false;
    int64_t doorShotAt_ = -1, bossShotAt_ = -1;
    int64_t fightFrom_ = -1;                  // the frame the boss fight started
    int64_t doorHoldUntil_ = -1;              // the ship waits under the open door until then
    int64_t endAt_ = -1;
    bool done_ = false;
    struct Picture {                          // a picture at half size, for the sheet
        int width = 0, height = 0;
        std::vector<uint8_t> rgba;
    };
    std::vector<Picture> images_;
    std::vector<std::string> written_;        // files written: the pictures, then the sheet
};
