#include "engine/OutsideWorld.h"

namespace eng {

namespace {
OutsideWorld::Listener* currentListener = nullptr;
OutsideWorld::StandIn* currentStandIn = nullptr;
}  // namespace

void OutsideWorld::setListener(Listener* listener) { currentListener = listener; }
OutsideWorld::Listener* OutsideWorld::listener() { return currentListener; }
void OutsideWorld::setStandIn(StandIn* standIn) { currentStandIn = standIn; }
OutsideWorld::StandIn* OutsideWorld::standIn() { return currentStandIn; }

void OutsideWorld::reported(const std::string& name, const std::string& text) {
    if (currentListener) currentListener->hostReported(name, text);
}

}  // namespace eng
