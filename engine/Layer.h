#pragma once

#include "engine/Node.h"

namespace eng {

// A full-screen node that groups a screen's content; placed by its bottom-left corner and as
// large as the visible area.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
};

}  // namespace eng
