#include "menus/CollectScene.h"

CollectScene* CollectScene::create() { return eng::createAutoreleased<CollectScene>(); }

bool CollectScene::init() { return eng::Layer::init(); }
