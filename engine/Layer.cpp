/*
 * A node that init() fits to the visible area through coverVisibleArea().
 */
#include "engine/Layer.h"

namespace eng {

Layer* Layer::create() { return createAutoreleased<Layer>(); }

bool Layer::init() {
    if (!Node::init()) return false;
    coverVisibleArea();
    return true;
}

}  // namespace eng
