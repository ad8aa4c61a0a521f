/*
 * Checks the boss collection screen by entering it on a prepared save and reading back the nodes
 * it built. A test writes the save first, since enter() builds the scene from it and leaves the
 * layer in collection for the checks that follow. slots() sorts the container's children into one
 * record per grid slot by their position, so the grid checks do not depend on the order of the
 * children. The other tests cover the scroll window, a missing save, the effects volume and the
 * way back to the title.
 */
#include "menus/CollectScene.h"

#include "engine/ClippingNode.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/MenuItem.h"
#include "engine/RecordingAudioEngine.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "menus/ReadyScene.h"
#include "save/SaveDatabase.h"
#include "save/SaveStatements.h"
#include "support/TestWorld.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Kind = eng::RecordingAudioEngine::Kind;

// Gives the file name at the end of the texture's key, or "" for a node that is no sprite or has
// no texture. A key without a slash comes back whole, because npos + 1 wraps round to 0.
std::string pictureOf(const eng::Node* node) {
    auto* sprite = dynamic_cast<const eng::Sprite*>(node);
    if (!sprite || !sprite->getTexture()) return "";
    const std::string& key = sprite->getTexture()->getKey();
    return key.substr(key.find_last_of('/') + 1);
}

// What one slot of the grid shows, gathered from the container by the slot's centre.
struct Slot {
    std::string picture;     // a boss shown whole, or ""
    std::string silhouette;  // the boss picture whose outline is filled, or ""
    std::string pattern;     // what fills the outline
    std::string label;       // the waiting stage, or ""
    float scale = 0;         // of the boss picture, shown or outlined
};

class CollectSceneTest : public test::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        ASSERT_TRUE(SaveDatabase::createDefaults());
    }

    // The director is reset first so that a test can enter more than once, as the volume test
    // does. The scene must hold exactly one child, the CollectScene; otherwise the result is null.
    CollectScene* enter() {
        eng::Director::instance().reset();
        eng::Scene* scene = CollectScene::createScene();
        if (!scene) return nullptr;
        eng::Director::instance().runWithScene(scene);
        collection = scene->getChildrenCount() == 1 ? dynamic_cast<CollectScene*>(scene->getChildren()[0]) : nullptr;
        EXPECT_NE(collection, nullptr);
        return collection;
    }

    // Needs a successful enter() before it, since it reads through collection. If two children of
    // the same kind share a slot, the later one overwrites the earlier.
    std::vector<Slot> slots() const {
        std::vector<Slot> found(CollectScene::kSlotCount);
        for (eng::Node* child : collection->container->getChildren()) {
            // Stays -1 when the child sits on no slot's centre; that fails the test, but the
            // remaining children are still read.
            int index = -1;
            for (int i = 0; i < CollectScene::kSlotCount; ++i)
                if (child->getPosition() == CollectScene::slotCentre(i)) index = i;
            if (index < 0) {
                ADD_FAILURE() << "a child off the grid";
                continue;
            }
            Slot& slot = found[index];
            if (auto* label = dynamic_cast<eng::Label*>(child)) {
                slot.label = label->getString();
                EXPECT_EQ(child->getLocalZOrder(), 5);
            } else if (auto* clip = dynamic_cast<eng::ClippingNode*>(child)) {
                EXPECT_EQ(child->getLocalZOrder(), 2);
                EXPECT_FLOAT_EQ(clip->getAlphaThreshold(), 0.1f);
                // The boss picture is the stencil's single child, and the pattern seen through it
                // is the clip's own single child. With any other number of children the field
                // stays empty, which the grid test then reports as a mismatch.
                if (clip->getStencil() && clip->getStencil()->getChildrenCount() == 1) {
                    slot.silhouette = pictureOf(clip->getStencil()->getChildren()[0]);
                    slot.scale = clip->getStencil()->getChildren()[0]->getScale();
                }
                if (clip->getChildrenCount() == 1) slot.pattern = pictureOf(clip->getChildren()[0]);
            } else {
                // Whatever is neither label nor clip is taken for a boss shown whole; a child that
                // is no sprite leaves the picture "".
                slot.picture = pictureOf(child);
                slot.scale = child->getScale();
            }
        }
        return found;
    }

    CollectScene* collection = nullptr;
};

// Picture numbers start at 1 while slots start at 0, so slot i belongs to boss(i + 1).
std::string boss(int n) { return "boss_" + std::to_string(n) + ".png"; }

struct GridCase {
    const char* name;
    int beaten;  // the save's boss column
    // Equals beaten until the slots run out: 60 beaten still shows 51.
    int shown;   // slots showing their boss
};

class CollectSceneGrid : public CollectSceneTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(CollectSceneGrid, BeatenBossesShowAndTheRestWaitAsOutlinesAtTheirStage) {
    const GridCase& c = GetParam();
    ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateBoss, c.beaten));
    ASSERT_NE(enter(), nullptr);
    EXPECT_EQ(collection->boss, c.beaten);
    const std::vector<Slot> grid = slots();
    for (int i = 0; i < CollectScene::kSlotCount; ++i) {
        SCOPED_TRACE(i);
        const Slot& slot = grid[i];
        // The picture in the last slot is drawn smaller, whether shown or outlined.
        const float scale = i == 50 ? 0.7f : 1.0f;
        EXPECT_EQ(slot.scale, scale);
        // With three beaten, slots 0 to 2 show bosses 1 to 3, and slot 3 is the first outline,
        // boss_4.png.
        if (i < c.shown) {
            EXPECT_EQ(slot.picture, boss(i + 1));
            EXPECT_EQ(slot.silhouette, "");
            EXPECT_EQ(slot.label, "");
        } else {
            EXPECT_EQ(slot.picture, "");
            EXPECT_EQ(slot.silhouette, boss(i + 1));
            EXPECT_EQ(slot.pattern, "boss_bg.png");
            // Bosses stand five stages apart: slot 0 waits for stage 5 and slot 50 for stage 255.
            EXPECT_EQ(slot.label, "STAGE\n" + std::to_string(5 * (i + 1)));
        }
    }
}

// The counts sit at the edges: none, a few, one short of all, all, and more than there are slots.
INSTANTIATE_TEST_SUITE_P(Collection, CollectSceneGrid,
                         ::testing::Values(GridCase{"NoneBeaten", 0, 0}, GridCase{"ThreeBeaten", 3, 3},
                                           GridCase{"AllButTheLast", 50, 50}, GridCase{"AllBeaten", 51, 51},
                                           GridCase{"MoreThanThereAre", 60, 51}),
                         [](const ::testing::TestParamInfo<GridCase>& info) { return std::string(info.param.name); });

TEST_F(CollectSceneTest, TheStageLabelBreaksItsLine) {
    ASSERT_NE(enter(), nullptr);
    const std::vector<Slot> grid = slots();
    EXPECT_EQ(grid[3].label, "STAGE\n20");
    // One label is enough here. The check on slot 3 above has already shown that a label exists,
    // so the loop cannot pass by finding none.
    for (eng::Node* child : collection->container->getChildren())
        if (auto* label = dynamic_cast<eng::Label*>(child)) {
            ASSERT_EQ(label->getLineCount(), 2u);
            break;
        }
}

TEST_F(CollectSceneTest, GridHasThreeColumnsOfSeventeenRowsAndOpensAtTheTop) {
    struct Centre {
        int slot;
        eng::Vec2 at;
    };
    // Columns lie 350 apart and rows 300 apart, with y falling as the slot number grows. Slot 49
    // is in column 1 of row 16: x is 271 + 350 = 621 and y is 5070 - 16 * 300 = 270.
    for (const Centre& c : {Centre{0, {271, 5070}}, Centre{1, {621, 5070}}, Centre{2, {971, 5070}},
                            Centre{3, {271, 4770}}, Centre{49, {621, 270}}, Centre{50, {971, 270}}}) {
        EXPECT_EQ(CollectScene::slotCentre(c.slot), c.at) << c.slot;
    }
    ASSERT_NE(enter(), nullptr);
    eng::ScrollView* view = collection->scrollView;
    EXPECT_EQ(view->getViewSize(), eng::Size(1242, 1550));
    EXPECT_EQ(view->getContainerSize(), eng::Size(1242, 5250));
    EXPECT_EQ(view->getPosition(), eng::Vec2(0, 205));
    EXPECT_EQ(view->getDirection(), eng::ScrollView::Direction::Vertical);
    EXPECT_FALSE(view->isBounceable());
    // The first row shows: the container's top edge lies at the window's top edge.
    EXPECT_EQ(view->getContentOffset(), eng::Vec2(0, 1550 - 5250));
}

TEST_F(CollectSceneTest, AnUnreadableSaveShowsEveryBossAsAnOutline) {
    // Seven beaten bosses are stored before the file is removed, so the 0 expected below cannot be
    // the stored count.
    ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateBoss, 7));
    ASSERT_EQ(std::remove(SaveDatabase::path().c_str()), 0);
    ASSERT_NE(enter(), nullptr);
    EXPECT_EQ(collection->boss, 0);
    for (const Slot& slot : slots()) EXPECT_EQ(slot.picture, "");
}

TEST_F(CollectSceneTest, TheStoredEffectsSettingSetsTheVolume) {
    struct Row {
        int stored;
        float volume;
    };
    // The stored value works as a mute switch: 1 gives silence and 0 full volume.
    for (const Row& row : {Row{1, 0.0f}, Row{0, 1.0f}}) {
        SCOPED_TRACE(row.stored);
        ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateSound, 0, row.stored));
        // Forgets the calls of the previous row, so last() can only find one made by this entry.
        audio().clear();
        ASSERT_NE(enter(), nullptr);
        const auto* set = audio().last(Kind::SetEffectsVolume);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->value, row.volume);
    }
}

TEST_F(CollectSceneTest, BackGoesToTheTitleAtOnce) {
    ASSERT_NE(enter(), nullptr);
    const eng::Size size = collection->backButton->getContentSize();
    // Half the content size is the button's middle in its own coordinates, and tap needs that
    // point in world coordinates.
    tap(collection->backButton->convertToWorldSpace({size.width / 2, size.height / 2}));
    EXPECT_EQ(audio().count(Kind::PlayEffect, "btn.wav"), 1u);
    // A single frame has to be enough for the title to be the running scene.
    stepFrames(1);
    eng::Scene* running = eng::Director::instance().getRunningScene();
    ASSERT_NE(running, nullptr);
    ASSERT_EQ(running->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<ReadyScene*>(running->getChildren()[0]), nullptr);
}

}  // namespace
