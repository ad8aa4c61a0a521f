#pragma once

namespace eng {

// Where the scene graph is drawn: an SDL window, an off-screen software surface for
// screenshots, or nothing at all. Nodes call its drawing operations from their draw().
class Renderer {
public:
    virtual ~Renderer() = default;

    // frame
    virtual void beginFrame() = 0;
    virtual void endFrame() = 0;
};

}  // namespace eng
