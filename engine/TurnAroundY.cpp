/*
 * Scales a node's x by the cosine of the angle reached, relative to the scale it had when the
 * action started. startWithTarget must therefore run before update.
 */
#include "engine/TurnAroundY.h"

#include "engine/Node.h"

#include <cmath>
#include <numbers>

namespace eng {

TurnAroundY* TurnAroundY::create(float duration, float degrees) {
    return createAutoreleased<TurnAroundY>(duration, degrees);
}

bool TurnAroundY::init(float duration, float degrees) {
    degrees_ = degrees;
    return initWithDuration(duration);
}

void TurnAroundY::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
}

void TurnAroundY::update(float t) {
    if (!target_) return;
    double turned = static_cast<double>(degrees_) * t;
    // Whole turns end facing front exactly, without the cosine's last rounding.
    double factor = std::fmod(turned, 360.0) == 0.0 ? 1.0 : std::cos(turned * std::numbers::pi / 180.0);
    target_->setScaleX(static_cast<float>(startX_ * factor));
}

TurnAroundY* TurnAroundY::clone() const { return TurnAroundY::create(getDuration(), degrees_); }

TurnAroundY* TurnAroundY::reverse() const { return TurnAroundY::create(getDuration(), -degrees_); }

}  // namespace eng
