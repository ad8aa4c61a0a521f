#include "menus/UpgradeScene.h"

UpgradeScene* UpgradeScene::create() { return eng::createAutoreleased<UpgradeScene>(); }

bool UpgradeScene::init() { return eng::Layer::init(); }
