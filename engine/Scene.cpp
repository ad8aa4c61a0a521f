/*
 * Builds an autoreleased scene, calling coverVisibleArea() only once Node::init() succeeds.
 */
#include "engine/Scene.h"

namespace eng {

Scene* Scene::create() { return createAutoreleased<Scene>(); }

bool Scene::init() {
    if (!Node::init()) return false;
    coverVisibleArea();
    return true;
}

}  // namespace eng
