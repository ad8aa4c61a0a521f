/*
 * Drives the helpers that join a battle, from the dialogue that announces them to what they do on
 * arrival. A call enters through HelpMe or the stage clock, plays its bubble lines over time, and
 * ends with nodes or a schedule in the battle, which the tests find by tag (400 to 402, 1111,
 * 1112) or by key. Several tests skip the dialogue and call Assistants directly. The tables run
 * their cases on one shared battle, so leftovers of one case have to be reset where they would
 * disturb the next. Frame counts assume 60 frames a second.
 */
#include "arsenal/Assistants.h"

#include "app/GameEvents.h"
#include "arsenal/Emoticons.h"
#include "arsenal/Energy.h"
#include "arsenal/Item.h"
#include "battle/GameScene.h"
#include "battle/Ship.h"
#include "engine/RecordingAudioEngine.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "support/BattleField.h"
#include "support/BattleProbes.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Kind = eng::RecordingAudioEngine::Kind;

class AssistantsTest : public test::BattleField {
protected:
    static constexpr eng::Vec2 kShipAt{kW / 2, kH / 2 - 300};

    void SetUp() override {
        test::BattleField::SetUp();
        // The log outlives a test, and totals such as the two calls expected after the dialogue
        // cases hold only if it starts empty.
        GameEvents::clear();
    }

    std::vector<Energy*> energiesOfKind(int kind) const { return test::energiesOfKind(*battle, kind); }

    static bool shows(const eng::Node* node, const std::string& picture) { return test::shows(node, picture); }

    // The bubble's id at each line of the dialogue, with its frame (from 1).
    struct Shown {
        int frame;
        int id;
    };

    int itemsOfKind(int kind) const {
        int n = 0;
        for (const auto& item : battle->field.items)
            if (item->getType() == kind) ++n;
        return n;
    }
};

// ---------------------------------------------------------------- the call

TEST_F(AssistantsTest, DialogueLinesComeAMomentApartAndABossCallArrivesOneLineLater) {
    struct Case {
        int type;
        bool fromBoss;
        std::vector<int> ids;
        int arrivalFrame;  // the frame the assistant comes in: 6.0 s after the call, 7.2 s for a boss
    };
    const Case cases[] = {
        {2, false, {12, 1000, 900, 1001, 902, 1002}, 360},
        {2, true, {15, 12, 1000, 900, 1001, 902, 1002}, 432},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "from boss " << c.fromBoss);
        // The first case leaves its frame, label and schedule behind. With tag 1111 still there,
        // the loop below would take the second case as arrived in its first frame.
        battle->removeChildByTag(1111);
        battle->removeChildByTag(1112);
        battle->unschedule("MoveIron");
        EXPECT_EQ(Assistants::dialogue(c.type, c.fromBoss), c.ids);
        battle->HelpMe(c.type, c.fromBoss);
        EXPECT_TRUE(battle->arsenal.assistantActive);

        int arrival = 0;
        std::vector<Shown> seen;
        // Each dialogue line plays this sound, so a rise in the count marks a line, and the bubble
        // id read in that same frame tells which one. Sounds pile up over the cases, hence the
        // start from the present count.
        std::size_t heard = audio().count(Kind::PlayEffect, "call_zelbrin.mp3");
        // Stops at the arrival; 500 frames leave room for the later of the two, 432.
        for (int n = 1; n <= 500 && !arrival; ++n) {
            stepFrames(1);
            for (std::size_t now = audio().count(Kind::PlayEffect, "call_zelbrin.mp3"); heard < now; ++heard)
                seen.push_back({n, battle->nodes.imoticonId});
            if (battle->getChildByTag(1111)) arrival = n;
        }
        // The arrival shares its frame with the last line: six lines put the last at 5 * 72 = 360,
        // and the extra opening line of a boss call moves it to 6 * 72 = 432.
        EXPECT_EQ(arrival, c.arrivalFrame);
        ASSERT_EQ(seen.size(), c.ids.size());
        for (std::size_t i = 0; i < seen.size(); ++i) {
            // 1.2 s apart from the call on; the first line comes with the first frame.
            EXPECT_EQ(seen[i].frame, std::max(1, 72 * static_cast<int>(i))) << "line " << i;
        }
        EXPECT_EQ(seen.back().id, 1002);
        EXPECT_EQ(seen.front().id, c.ids.front());
    }
    // A boss's call opens with "help!".
    EXPECT_EQ(std::string(Emoticons::find(15)->picture), "help_0.png");
    EXPECT_EQ(GameEvents::count(GameEvents::kAssistantCalled), 2);
    EXPECT_EQ(GameEvents::last(GameEvents::kAssistantCalled)->detail, 2);
}

TEST_F(AssistantsTest, EndedBattleHearsNoMoreLinesAndNobodyComes) {
    struct Case {
        int type;
        int endAfterFrames;
        int linesHeard;
    };
    // Lines fall in frames 1, 72, 144, 216 and 288, so ending after 80 frames lets two be heard,
    // after 300 five, and after 1 just the first.
    const Case cases[] = {{1, 80, 2}, {2, 300, 5}, {3, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "assistant " << c.type);
        // The case before ended the battle, and an ended battle would silence this call from the
        // start.
        battle->run.isOver = false;
        const std::size_t before = audio().count(Kind::PlayEffect, "call_zelbrin.mp3");
        battle->HelpMe(c.type, false);
        stepFrames(c.endAfterFrames);
        battle->run.isOver = true;
        // Twice the 360 frames a call needs to arrive, so anything still pending would have shown
        // itself by now.
        stepFrames(720);
        EXPECT_EQ(audio().count(Kind::PlayEffect, "call_zelbrin.mp3") - before, static_cast<std::size_t>(c.linesHeard));
        // Between them these checks cover all three helpers: tags 400 to 402 for type 1, tag 1111
        // for type 2, and the schedule with its kind 12 bodies for type 3.
        for (int tag : {400, 401, 402, 1111}) EXPECT_EQ(battle->getChildByTag(tag), nullptr);
        EXPECT_FALSE(battle->isScheduled("ZelbrinSchedule"));
        EXPECT_TRUE(energiesOfKind(12).empty());
    }
}

TEST_F(AssistantsTest, UnknownAssistantOnlyMarksTheStage) {
    battle->HelpMe(4, false);
    // The flag goes up even though no line, event or helper follows, so it is no proof that
    // somebody is on the way.
    EXPECT_TRUE(battle->arsenal.assistantActive);
    stepFrames(600);
    EXPECT_EQ(audio().count(Kind::PlayEffect, "call_zelbrin.mp3"), 0u);
    EXPECT_EQ(GameEvents::count(GameEvents::kAssistantCalled), 0);
}

TEST_F(AssistantsTest, ThreeDeathsInARowBringAnAssistantAtTheHalfwaySecond) {
    struct Case {
        int deaths;
        bool alreadyHelped;
        int secondsBeforeHalf;  // the clock ticks once from halfway + this
        bool calls;
    };
    // Three deaths or more bring the call. The last three cases each break one condition alone:
    // too few deaths, help already given, and a tick that ends one second before halfway.
    const Case cases[] = {
        {3, false, 0, true}, {5, false, 0, true}, {2, false, 0, false}, {3, true, 0, false}, {3, false, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.deaths << " deaths, helped " << c.alreadyHelped << ", +"
                                          << c.secondsBeforeHalf);
        GameEvents::clear();
        battle->setUp.stageDuration = 40;
        // Half of 40 is 20, so one tick from 21 lands on the halfway second, while 22 only reaches
        // 21.
        battle->run.timeLeft = 21 + c.secondsBeforeHalf;
        battle->run.gameOverCount = c.deaths;
        battle->arsenal.assistantActive = c.alreadyHelped;
        battle->timedown(1);
        EXPECT_EQ(GameEvents::count(GameEvents::kAssistantCalled), c.calls ? 1 : 0);
        if (c.calls) {
            const int type = *GameEvents::first(GameEvents::kAssistantCalled)->detail;
            // Which helper comes is left open; only the range of valid types is checked.
            EXPECT_GE(type, 1);
            EXPECT_LE(type, 3);
            EXPECT_TRUE(battle->arsenal.assistantActive);
        }
        battle->stopAllActions();
    }
}

// ---------------------------------------------------------------- Alpha

TEST_F(AssistantsTest, AlphaFormationDropsTwelveChargedMissiles) {
    Assistants::CallAlpha(*battle);
    for (int i = -1; i <= 1; ++i) {
        eng::Node* body = battle->getChildByTag(401 + i);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->getPosition(), eng::Vec2(kW / 2 + 300 * i, -300));
        EXPECT_EQ(body->getOpacity(), 40);
    }
    // 179 and then 181 frames enclose the 3 second mark with a frame to spare on either side, so
    // the first three missiles are pinned to it without depending on the exact frame.
    stepFrames(179);
    EXPECT_EQ(itemsOfKind(4), 0);
    stepFrames(2);
    EXPECT_EQ(itemsOfKind(4), 3);
    stepFrames(180);
    EXPECT_EQ(itemsOfKind(4), 12);
    // Three lines 300 px apart.
    for (const auto& item : battle->field.items) {
        const float dx = item->getPositionX() - kW / 2;
        // The inner fabs folds the left and right lines together, so a missile passes at 0 or at
        // 300 px from the middle, give or take less than one pixel.
        EXPECT_TRUE(std::fabs(dx) < 1 || std::fabs(std::fabs(dx) - 300) < 1) << dx;
    }
    stepFrames(180);
    for (int tag : {400, 401, 402}) EXPECT_EQ(battle->getChildByTag(tag), nullptr);
}

// ---------------------------------------------------------------- Bravo

TEST_F(AssistantsTest, IronFrameDocksOnlyWhenCloserThanTenPixels) {
    struct Case {
        float gap;          // between the frame and the ship straight above it
        int stepsToDock;    // frame steps until it docks
    };
    // 7 px a step: from 17 px the step ends exactly 10 px away, which is not close enough.
    const Case cases[] = {{16.9f, 1}, {17.0f, 2}, {100.0f, 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        // The docking of the case before set this, and the loop below would end with zero steps if
        // it stayed set.
        battle->arsenal.ironMode = false;
        Assistants::CallBravo(*battle);
        // Taken off the schedule so that every step is a direct call and can be counted.
        battle->unschedule("MoveIron");
        eng::Node* frame = battle->getChildByTag(1111);
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(battle->getChildByTag(1112), nullptr);
        parkShip(frame->getPosition() + eng::Vec2(0, c.gap));
        int steps = 0;
        // The limit of 50 keeps a frame that never docks from hanging the test; the step count
        // then fails instead.
        while (!battle->arsenal.ironMode && steps < 50) {
            Assistants::MoveIron(*battle);
            ++steps;
        }
        EXPECT_EQ(steps, c.stepsToDock);
        EXPECT_EQ(battle->getChildByTag(1111), nullptr);
        EXPECT_EQ(battle->getChildByTag(1112), nullptr);
    }
    EXPECT_EQ(battle->ship->front, 6);
    EXPECT_EQ(battle->ship->middle, 6);
    EXPECT_EQ(battle->ship->back, 5);
    // The cases call MoveIron directly and step no frames, so the rings of all three dockings are
    // still in the field to be counted.
    EXPECT_EQ(energiesOfKind(10).size(), 3u);  // an EMP ring at every docking
    for (const char* key : {"specialMissile", "specialGuideMissile", "Shootback"})
        EXPECT_TRUE(battle->isScheduled(key)) << key;
    EXPECT_EQ(audio().count(Kind::PlayEffect, "pre_machine.mp3"), 3u);
}

TEST_F(AssistantsTest, IronFrameFollowsTheShipWhereverItGoes) {
    Assistants::CallBravo(*battle);
    stepFrames(1);
    eng::Node* frame = battle->getChildByTag(1111);
    ASSERT_NE(frame, nullptr);
    // Far apart and in different directions, so the frame has to aim anew at each step and cannot
    // keep its old heading.
    const eng::Vec2 targets[] = {{100, 1500}, {1100, 200}, {kW / 2, 0}};
    for (eng::Vec2 target : targets) {
        parkShip(target);
        const eng::Vec2 from = frame->getPosition();
        stepFrames(1);
        const eng::Vec2 step = frame->getPosition() - from;
        EXPECT_NEAR(step.length(), 7, 1e-3);
        // The vector to the ship scaled down to 7 px, measured from where the frame stood before
        // the step.
        const eng::Vec2 wanted = (target - from) * (7 / target.distance(from));
        EXPECT_NEAR(step.x, wanted.x, 1e-3);
        EXPECT_NEAR(step.y, wanted.y, 1e-3);
        eng::Node* label = battle->getChildByTag(1112);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getPosition(), frame->getPosition() + eng::Vec2(40, 40));
    }
    // Four steps of 7 px never brought it within docking distance.
    EXPECT_FALSE(battle->arsenal.ironMode);
}

TEST_F(AssistantsTest, IronModeKeepsItsPaceThroughABoost) {
    Assistants::CallBravo(*battle);
    battle->unschedule("MoveIron");
    // A gap of 5 px is within docking range, so the single step below is enough.
    parkShip(battle->getChildByTag(1111)->getPosition() + eng::Vec2(0, 5));
    Assistants::MoveIron(*battle);
    ASSERT_TRUE(battle->arsenal.ironMode);

    battle->SuperFront();
    // Waits out the 6 s boost, with two frames to spare.
    stepFrames(6 * 60 + 2);
    // After the boost the head fires at the iron pace again, every 1.1 s.
    std::vector<int> shots;
    std::size_t heard = 0;
    for (int n = 1; n <= 400; ++n) {
        // Taken afresh before every frame, because the number in the field can also fall; a shot
        // is a rise within one frame.
        const std::size_t before = energiesOfKind(1006).size();
        stepFrames(1);
        heard = energiesOfKind(1006).size();
        if (heard > before) shots.push_back(n);
    }
    // Without a minimum the loop below could pass with nothing to compare. At 66 frames a shot
    // (1.1 s), 400 frames have room for about six.
    ASSERT_GE(shots.size(), 4u);
    for (std::size_t i = 1; i < shots.size(); ++i) EXPECT_EQ(shots[i] - shots[i - 1], 66) << "shot " << i;
}

// ---------------------------------------------------------------- Zelbrin

TEST_F(AssistantsTest, ZelbrinSwarmsGrowWithTheItemAndRiseFromBelow) {
    struct Case {
        int level;
        bool item;  // else the called swarm
        std::size_t bodies;
    };
    // The item swarm is 20 plus two per level: 26 at level 3, 40 at level 10. The called swarm
    // stays at 20 even with the item at level 10.
    const Case cases[] = {{0, true, 20}, {3, true, 26}, {10, true, 40}, {10, false, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level << (c.item ? " item" : " called"));
        battle->field.energies.clear();
        battle->record.itemLevel[12] = c.level;
        if (c.item)
            battle->CallZelbrin();
        else
            Assistants::CallHelpZelbrin(*battle);
        std::vector<Energy*> bodies = energiesOfKind(12);
        ASSERT_EQ(bodies.size(), c.bodies);
        for (Energy* body : bodies) {
            EXPECT_GE(body->getPositionX(), 50);
            EXPECT_LT(body->getPositionX(), 1192);
            EXPECT_LE(body->getPositionY(), -100);
            EXPECT_GT(body->getPositionY(), -1100);
            EXPECT_EQ(body->speed, 7);
            EXPECT_EQ(body->GetDelta().x, 0);
            // The upward part is 1.0 plus whole tenths up to 0.4: 1.3 gives 3 here. Rounding must
            // hardly change the number, and the limit of 1.41 below leaves room for float error.
            const float tenths = (body->GetDelta().y - 1.0f) * 10;
            EXPECT_NEAR(tenths, std::round(tenths), 1e-4);
            EXPECT_GE(body->GetDelta().y, 1.0f);
            EXPECT_LE(body->GetDelta().y, 1.41f);
        }
    }
}

TEST_F(AssistantsTest, CalledZelbrinKeepsSendingSwarms) {
    struct Case {
        bool fromBoss;
        int gapFrames;
    };
    const Case cases[] = {{false, 180}, {true, 120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fromBoss);
        // The schedule of the first case would otherwise go on sending swarms through the second
        // dialogue, and the field would not be empty at the arrival.
        battle->unschedule("ZelbrinSchedule");
        battle->field.energies.clear();
        battle->HelpMe(3, c.fromBoss);
        const int arrival = c.fromBoss ? 432 : 360;
        stepFrames(arrival);
        EXPECT_TRUE(battle->isScheduled("ZelbrinSchedule"));
        // Arriving only starts the schedule; the first swarm comes one full gap later.
        EXPECT_TRUE(energiesOfKind(12).empty());
        stepFrames(c.gapFrames + 1);
        EXPECT_EQ(energiesOfKind(12).size(), 20u);
        // Two more gaps bring two more swarms, 3 * 20 = 60 in all. For a normal call they fall
        // 180, 360 and 540 frames after the arrival, and the one frame added above keeps each
        // check just past its swarm.
        stepFrames(c.gapFrames * 2);
        EXPECT_EQ(energiesOfKind(12).size(), 60u);
    }
}

// ---------------------------------------------------------------- the bubble

TEST_F(AssistantsTest, BubbleShowsTheTablePictureOnTheIdsSide) {
    struct Case {
        int id;
        const char* picture;  // null: no picture, the bubble keeps what it had
        float grow;
        float anchorX;
    };
    // The side changes between 999 and 1000: the first has no picture but still anchors at 0, the
    // second anchors at 1.
    const Case cases[] = {
        {1, "emoji_item_1.png", 0.3f, 0},     {4, "emoji_item_4_1.png", 0.3f, 0}, {14, "emoji_item_14.png", 0.3f, 0},
        {15, "help_0.png", 0.3f, 0},          {99, "emoji_woops.png", 0.2f, 0},   {100, "emoji_item_4_2.png", 0.3f, 0},
        {903, "help_4_3.png", 0.2f, 0},       {1000, "help_1.png", 0.2f, 1},      {1002, "help_5.png", 0.2f, 1},
        {16, nullptr, 0, 0},                  {19, nullptr, 0, 0},                {999, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        battle->nodes.imoticon->stopAllActions();
        battle->nodes.imoticon->setScale(0);
        // No case expects this picture, so finding it afterwards proves that the bubble was left
        // alone.
        battle->nodes.imoticon->setTexture("emoji_item_2.png");
        battle->showImoticon(c.id);
        // The id and the anchor are set even when the table has no row for the id.
        EXPECT_EQ(battle->nodes.imoticonId, c.id);
        EXPECT_EQ(battle->nodes.imoticon->getAnchorPoint(), eng::Vec2(c.anchorX, 0));
        const Emoticons::Row* row = Emoticons::find(c.id);
        if (!c.picture) {
            EXPECT_EQ(row, nullptr);
            EXPECT_TRUE(shows(battle->nodes.imoticon.get(), "emoji_item_2.png"));
            // Ten frames would be enough for a pop-up to show, so a scale still at 0 means none
            // was started.
            stepFrames(10);
            EXPECT_EQ(battle->nodes.imoticon->getScale(), 0);
            continue;
        }
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->growSeconds, c.grow);
        // Exact comparison works because both sides come from the same float literal. Growing for
        // 0.3 s goes with holding for 0.5 s, and 0.2 s with 0.4 s.
        EXPECT_EQ(row->holdSeconds, c.grow == 0.3f ? 0.5f : 0.4f);
        EXPECT_TRUE(shows(battle->nodes.imoticon.get(), c.picture));
        // Pops up to 0.6, holds, and is gone again after grow + hold + grow.
        stepFrames(static_cast<int>(std::lround(c.grow * 60)) + 1);
        EXPECT_NEAR(battle->nodes.imoticon->getScale(), Emoticons::kBubbleScale, 1e-3);
        stepFrames(static_cast<int>(std::lround((row->holdSeconds + c.grow) * 60)) + 1);
        EXPECT_NEAR(battle->nodes.imoticon->getScale(), 0, 1e-3);
    }
}

}  // namespace
