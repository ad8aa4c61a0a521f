#pragma once

// Every statement the game sends to its save file, one constant per row, grouped by the table it
// touches. The values of the updates are plain integers filled into "%d" by SaveDatabase::write;
// nothing typed by a player ever becomes part of a statement.
struct SaveStatements {
    // creation of the save file, run at every boot
    static constexpr const char* kCreateCharacterTable =
        "create table IF NOT EXISTS CharacterTable(ID integer primary key autoincrement, front integer, "
        "middle integer, back integer, skill_1 integer, skill_2 integer, skill_3 integer, skill_4 integer)";
    static constexpr const char* kCreateUserTable =
        "create table IF NOT EXISTS UserTable(ID integer primary key autoincrement, top_stage integer, "
        "now_stage integer, coin integer, get_coin integer, effect_sound integer, bg_sound integer, "
        "boss integer, bonus integer)";
    static constexpr const char* kCreateUpgradeTable =
        "create table IF NOT EXISTS UpgradeTable(ID integer primary key autoincrement, shop integer, "
        "item_1 integer, item_2 integer, item_3 integer, item_4 integer, item_5 integer, item_6 integer, "
        "item_7 integer, item_8 integer, item_9 integer, item_10 integer, item_11 integer, item_12 integer, "
        "item_13 integer, item_14 integer, item_15 integer, item_16 integer, item_17 integer, item_18 integer, "
        "item_19 integer)";
    static constexpr const char* kCountUserRows = "select count(*) from UserTable";
    // a player record made again beside equipment and upgrades already there keeps them
    static constexpr const char* kCountCharacterRows = "select count(*) from CharacterTable";
    static constexpr const char* kCountUpgradeRows = "select count(*) from UpgradeTable";

    // the first launch's rows: stage 1 of 1 with 3000 coins, no parts, no skills, no upgrades
    static constexpr const char* kInsertUserRow =
        "insert into UserTable(top_stage,now_stage,coin,get_coin,effect_sound,bg_sound,boss,bonus) "
        "values (1,1,3000,0,0,0,0,0)";
    static constexpr const char* kInsertCharacterRow =
        "insert into CharacterTable(front,middle,back,skill_1,skill_2,skill_3,skill_4) values (0,0,0,0,0,0,0)";
    static constexpr const char* kInsertUpgradeRow =
        "insert into UpgradeTable(shop,item_1,item_2,item_3,item_4,item_5,item_6,item_7,item_8,item_9,item_10,"
        "item_11,item_12,item_13,item_14,item_15,item_16,item_17,item_18,item_19) "
        "values (0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0)";

    // readers, named after the screen that reads; each reads the row that every update
    // addresses, so a save with more rows still shows what is written
    static constexpr const char* kSelectBattleInfo =  // GameScene::GetInfoFromDB
        "select top_stage, now_stage, coin, get_coin, bg_sound, effect_sound, boss, bonus from UserTable "
        "where ID = 1";
    static constexpr const char* kSelectUpgrades =  // GameScene / UpgradeScene ::GetUpgradeFromDB
        "select ID, shop, item_1, item_2, item_3, item_4, item_5, item_6, item_7, item_8, item_9, item_10, "
        "item_11, item_12, item_13, item_14, item_15, item_16, item_17, item_18, item_19 from UpgradeTable "
        "where ID = 1";
    static constexpr const char* kSelectCharacter =  // Ship / UpgradeScene ::GetCharacterFromDB
        "select ID, front, middle, back, skill_1, skill_2, skill_3, skill_4 from CharacterTable where ID = 1";
    static constexpr const char* kSelectTitleInfo =  // ReadyScene::GetInfoFromDB
        "select top_stage, now_stage, coin, effect_sound from UserTable where ID = 1";
    static constexpr const char* kSelectUpgradeSceneInfo =  // UpgradeScene::GetInfoFromDB
        "select coin, top_stage, effect_sound from UserTable where ID = 1";
    static constexpr const char* kSelectCollectInfo =  // CollectScene::GetInfoFromDB
        "select boss, effect_sound from UserTable where ID = 1";

    // writers, named after what the player did
    static constexpr const char* kUpdateSound =  // GameScene::UpdateChangeSoundToDB
        "update UserTable set bg_sound = %d, effect_sound = %d where ID = 1";
    static constexpr const char* kUpdateGameOver =  // GameScene::UpdateGameOverToDB
        "update UserTable set coin = %d, get_coin = 0 where ID = 1";
    static constexpr const char* kUpdateCoinAndGain =  // GameScene::UpdateCoinToDB
        "update UserTable set coin = %d, get_coin = %d where ID = 1";
    static constexpr const char* kUpdateStages =  // GameScene::UpdateStageToDB
        "update UserTable set top_stage = %d, now_stage = %d where ID = 1";
    static constexpr const char* kUpdateBoss =  // GameScene::UpdateBossToDB
        "update UserTable set boss = %d where ID = 1";
    static constexpr const char* kUpdateBonus =  // EndLayer::UpdateToBonus
        "update UserTable set bonus = %d where ID = 1";
    static constexpr const char* kUpdateCoin =  // EndLayer / UpgradeScene ::UpdateCoinToDB
        "update UserTable set coin = %d where ID = 1";
    static constexpr const char* kUpdateNowStage =  // ReadyScene::UpdateStageToDB
        "update UserTable set now_stage = %d where ID = 1";
    static constexpr const char* kUpdateCharacter =  // UpgradeScene::UpdateCharacterToDB
        "update CharacterTable set front = %d, middle = %d, back = %d, skill_1 = %d, skill_2 = %d, "
        "skill_3 = %d, skill_4 = %d where ID = 1";
    static constexpr const char* kUpdateUpgrade =  // UpgradeScene::UpdateUpgradeToDB
        "update UpgradeTable set shop = %d, item_1 = %d, item_2 = %d, item_3 = %d, item_4 = %d, item_5 = %d, "
        "item_6 = %d, item_7 = %d, item_8 = %d, item_9 = %d, item_10 = %d, item_11 = %d, item_12 = %d, "
        "item_13 = %d, item_14 = %d, item_15 = %d, item_16 = %d, item_17 = %d, item_18 = %d, "
        "item_19 = %d where ID = 1";
};
