/*
 * Boots the game directly into a battle by doing the needed parts of the normal start in sequence:
 * display, scene observer, save tables, then the stage. The battle takes its stage from the save,
 * so the stage has to be stored before the scene is built.
 */
#include "app/DirectStart.h"

#include "app/AppDelegate.h"
#include "app/GameEvents.h"
#include "app/SplashScene.h"
#include "battle/NewBattle.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "save/SaveDatabase.h"
#include "save/SaveStatements.h"
#include "save/StoredKeys.h"

bool DirectStart::launch(int stage) {
    if (stage < kFirstStage) {
        ENG_LOG("DirectStart: there is no stage %d; stages start at %d", stage, kFirstStage);
        return false;
    }
    AppDelegate::configureDisplay();
    eng::Director::instance().setSceneObserver(GameEvents::recordSceneChange);
    SplashScene::CreateDB();
    StoredKeys::write(StoredKeys::kFirstStart, 1);
    storeStage(stage);

    eng::Scene* battle = newBattleScene();
    // The chosen stage may already be in the save here, so this failure can leave the save
    // changed.
    if (!battle) {
        ENG_LOG("DirectStart: the battle of stage %d could not be built", stage);
        return false;
    }
    eng::Director::instance().runWithScene(battle);
    return true;
}

void DirectStart::storeStage(int stage) {
    int topStage = 0, nowStage = 0, coin = 0, effectSound = 0;
    bool known = SaveDatabase::read(SaveStatements::kSelectTitleInfo, topStage, nowStage, coin, effectSound);
    // With a best stage of 3, asking for 5 writes 5 to both columns, while asking for 2 moves only
    // the current stage. If the read fails, the best stage is left alone.
    bool stored = known && stage > topStage ? SaveDatabase::write(SaveStatements::kUpdateStages, stage, stage)
                                            : SaveDatabase::write(SaveStatements::kUpdateNowStage, stage);
    if (!stored) ENG_LOG("DirectStart: stage %d could not be stored; the battle plays the saved stage", stage);
}
