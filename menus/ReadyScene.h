#pragma once

#include "engine/Layer.h"

namespace eng {
class Scene;
}

// The title screen: stage choice, sound switches and the ways to the upgrade and collection
// screens. Until it is built its factory gives nothing, and the boot stays on its splash.
class ReadyScene : public eng::Layer {
public:
    static eng::Scene* createScene();  // a scene holding the title layer; null for now
};
