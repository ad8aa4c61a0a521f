#include "menus/ReadyScene.h"

#include "engine/Scene.h"

eng::Scene* ReadyScene::createScene() { return nullptr; }
