/*
 * Formats the two update statements with the highest levels and hands them to the save in one
 * call. Both texts are ready before the save is touched, so a formatting failure changes nothing.
 */
#include "desktop/Loadout.h"

#include "engine/Log.h"
#include "menus/UpgradeScene.h"
#include "save/SaveDatabase.h"
#include "save/SaveStatements.h"

#include <optional>
#include <string>
#include <vector>

bool Loadout::equipFully() {
    constexpr int part = UpgradeScene::kPartMaxLevel;
    constexpr int item = UpgradeScene::kItemMaxLevel;
    // The values fill each statement's placeholders by position, so their order and number must
    // follow the statement. A 1 marks something that is simply owned, with no level to raise.
    const int character[] = {part, part, part, 1, 1, 1, 1};
    const int upgrade[] = {1, item, item, item, item, item, item, item, item, item, item,
                           item, item, item, item, item, item, item, item, item};
    std::vector<std::string> updates;
    for (auto [statement, values] : {std::pair{SaveStatements::kUpdateCharacter, std::span<const int>(character)},
                                     std::pair{SaveStatements::kUpdateUpgrade, std::span<const int>(upgrade)}}) {
        std::optional<std::string> text = SaveDatabase::format(statement, values);
        // Gives nothing when the values do not fit the statement.
        if (!text) {
            ENG_LOG("Loadout: the full loadout does not fit \"%s\"", statement);
            return false;
        }
        updates.push_back(std::move(*text));
    }
    // The rows and the loadout over them are written together, as one wait on the disk.
    if (!SaveDatabase::createDefaults(updates)) {
        ENG_LOG("Loadout: the save refused the full loadout; the ship keeps what it had");
        return false;
    }
    return true;
}
