#pragma once

#include "engine/Node.h"

namespace eng {

// The root of what is on screen; the director runs one at a time.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
};

}  // namespace eng
