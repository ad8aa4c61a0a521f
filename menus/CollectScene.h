#pragma once

#include "engine/Layer.h"
#include "engine/Size.h"
#include "engine/Vec2.h"

namespace eng {
class LayerColor;
class Menu;
class MenuItem;
class Scene;
class ScrollView;
}  // namespace eng

// The boss collection: a scrolling grid of the 51 boss fights, three to a row. A boss already
// beaten shows its picture; one still waiting shows only its outline, filled with a plain
// pattern, and the stage it waits at. The grid is fixed when the screen is built.
class CollectScene : public eng::Layer {
public:
    static constexpr int kSlotCount = 51;           // one per boss; boss k waits at stage 5·k
    static constexpr int kStagesPerBoss = 5;
    static constexpr float kContainerHeight = 5250;  // 17 rows of 300 px and the margins
    static constexpr float kViewHeight = 1550;       // the window onto the grid
    static constexpr float kLastBossScale = 0.7f;    // the last boss is too large for its slot

    eng::Size visibleSize;                  // the screen area everything is laid out in
    int boss = 0;                           // highest boss beaten; slots 1 … boss show their boss
    int effect_sound = 0;                   // 1 = sound effects off
    eng::MenuItem* backButton = nullptr;    // back to the title
    eng::Menu* menu = nullptr;              // holds the back button
    eng::LayerColor* container = nullptr;   // the whole grid, scrolled inside the window
    eng::ScrollView* scrollView = nullptr;  // the window onto the grid

    // building
    static eng::Scene* createScene();  // a scene holding one collection layer
    static CollectScene* create();
    bool init() override;

    // the grid: where slot i (boss i + 1) sits in the container
    static eng::Vec2 slotCentre(int slot);

    // the save file
    void GetInfoFromDB();

    // leaving
    void backToReadyScene();

private:
    void addSlot(int slot);
};
