/*
 * Wraps an interval action and bends the progress handed to it. An Ease takes its length from the
 * inner action, starts and stops together with it, and on each update sends the time through
 * apply() before passing it on. Some curves leave 0..1 on the way, so the inner action must cope
 * with progress below 0 or above 1.
 */
#include "engine/Ease.h"

#include "engine/Log.h"

#include <cmath>
#include <numbers>

namespace eng {

Ease* Ease::create(Curve curve, ActionInterval* action, float parameter) {
    return createAutoreleased<Ease>(curve, action, parameter);
}

bool Ease::init(Curve curve, ActionInterval* action, float parameter) {
    if (!action) {
        ENG_LOG("Ease: nothing to ease");
        return false;
    }
    // A missing period falls back quietly, since 0 is the default argument of create(); a missing
    // rate is logged below. Both checks matter because apply() divides by the parameter.
    if ((curve == Curve::ElasticIn || curve == Curve::ElasticOut) && !(parameter > 0.0f)) parameter = kElasticPeriod;
    if ((curve == Curve::In || curve == Curve::Out || curve == Curve::InOut) && !(parameter > 0.0f)) {
        ENG_LOG("Ease: rate %f is not positive; using 1", static_cast<double>(parameter));
        parameter = 1.0f;
    }
    inner_ = action;
    curve_ = curve;
    parameter_ = parameter;
    setDurationFrames(action->getDurationFrames());
    return true;
}

float Ease::apply(Curve curve, float t, float p) {
    constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
    // The formulas alone would miss the ends: ExponentialIn gives 2^-10, about 0.001, at 0.
    if (t == 0.0f || t == 1.0f) return t;  // every curve starts and ends exactly in place
    switch (curve) {
        case Curve::BackIn: {
            const float s = kBackOvershoot;
            return t * t * ((s + 1.0f) * t - s);
        }
        case Curve::BackOut: {
            const float s = kBackOvershoot;
            float u = t - 1.0f;
            // Halfway, u is -0.5 and the result about 1.088, already past the end.
            return u * u * ((s + 1.0f) * u + s) + 1.0f;
        }
        case Curve::ExponentialIn:
            return std::pow(2.0f, 10.0f * (t - 1.0f));
        case Curve::ExponentialOut:
            return 1.0f - std::pow(2.0f, -10.0f * t);
        case Curve::ElasticIn: {
            float s = p / 4.0f;
            float u = t - 1.0f;
            return -std::pow(2.0f, 10.0f * u) * std::sin((u - s) * kTwoPi / p);
        }
        case Curve::ElasticOut: {
            // The quarter-period shift makes the sine -1 at t = 0, so the wobble begins at 0.
            float s = p / 4.0f;
            return std::pow(2.0f, -10.0f * t) * std::sin((t - s) * kTwoPi / p) + 1.0f;
        }
        case Curve::In:
            return std::pow(t, p);
        case Curve::Out:
            return std::pow(t, 1.0f / p);
        case Curve::InOut: {
            float u = t * 2.0f;
            if (u < 1.0f) return 0.5f * std::pow(u, p);
            // With rate 2, t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
            return 1.0f - 0.5f * std::pow(2.0f - u, p);
        }
    }
    return t;
}

void Ease::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void Ease::stop() {
    if (target_) inner_->stop();
    ActionInterval::stop();
}

void Ease::update(float t) { inner_->update(apply(curve_, t, parameter_)); }

Ease* Ease::clone() const { return Ease::create(curve_, inner_->clone(), parameter_); }

Ease* Ease::reverse() const {
    ActionInterval* r = inner_->reverse();
    // An inner action that has no reverse leaves the ease without one too.
    if (!r) return nullptr;
    Curve mirrored = curve_;
    float parameter = parameter_;
    switch (curve_) {
        case Curve::BackIn: mirrored = Curve::BackOut; break;
        case Curve::BackOut: mirrored = Curve::BackIn; break;
        case Curve::ExponentialIn: mirrored = Curve::ExponentialOut; break;
        case Curve::ExponentialOut: mirrored = Curve::ExponentialIn; break;
        case Curve::ElasticIn: mirrored = Curve::ElasticOut; break;
        case Curve::ElasticOut: mirrored = Curve::ElasticIn; break;
        case Curve::In: mirrored = Curve::Out; break;
        case Curve::Out: mirrored = Curve::In; break;
        case Curve::InOut: break;
    }
    return Ease::create(mirrored, r, parameter);
}

}  // namespace eng
