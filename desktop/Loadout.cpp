#include "desktop/Loadout.h"

#include "engine/Log.h"
#include "menus/UpgradeScene.h"
#include "save/SaveDatabase.h"
#include "save/SaveStatements.h"

bool Loadout::equipFully() {
    if (!SaveDatabase::createDefaults()) {
        ENG_LOG("Loadout: the save cannot be made, so the ship is not equipped");
        return false;
    }
    constexpr int part = UpgradeScene::kPartMaxLevel;
    constexpr int item = UpgradeScene::kItemMaxLevel;
    const bool parts = SaveDatabase::write(SaveStatements::kUpdateCharacter, part, part, part, 1, 1, 1, 1);
    const bool items = SaveDatabase::write(SaveStatements::kUpdateUpgrade, 1, item, item, item, item, item, item, item,
                                           item, item, item, item, item, item, item, item, item, item, item, item);
    if (!parts || !items) ENG_LOG("Loadout: the save refused the full loadout; the ship keeps what it had");
    return parts && items;
}
