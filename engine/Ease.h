#pragma once

#include "engine/ActionInterval.h"
#include "engine/RefPtr.h"

namespace eng {

// Runs another action along a curve instead of at an even pace: a bullet that swells in with
// a little overshoot (back-out), a ship that glides in fast and settles (exponential-out).
class Ease : public ActionInterval {
public:
    enum class Curve {
        BackIn,           // pulls back a little, then goes
        BackOut,          // overshoots a little, then settles
        ExponentialIn,    // starts very slowly
        ExponentialOut,   // arrives very gently
        ElasticIn,        // winds up with growing wobbles
        ElasticOut,       // arrives with dying wobbles; the parameter is their period
        In,               // t to the power of the parameter (the rate)
        Out,              // t to the power of 1 / rate
        InOut,            // In for the first half, mirrored for the second
    };
    static constexpr float kBackOvershoot = 1.70158f;  // the classic 10 % overshoot
    static constexpr float kElasticPeriod = 0.3f;

    static Ease* create(Curve curve, ActionInterval* action, float parameter = 0.0f);
    static Ease* backIn(ActionInterval* action) { return create(Curve::BackIn, action); }
    static Ease* backOut(ActionInterval* action) { return create(Curve::BackOut, action); }
    static Ease* exponentialIn(ActionInterval* action) { return create(Curve::ExponentialIn, action); }
    static Ease* exponentialOut(ActionInterval* action) { return create(Curve::ExponentialOut, action); }
    static Ease* elasticIn(ActionInterval* action, float period = kElasticPeriod) {
        return create(Curve::ElasticIn, action, period);
    }
    static Ease* elasticOut(ActionInterval* action, float period = kElasticPeriod) {
        return create(Curve::ElasticOut, action, period);
    }
    static Ease* easeIn(ActionInterval* action, float rate) { return create(Curve::In, action, rate); }
    static Ease* easeOut(ActionInterval* action, float rate) { return create(Curve::Out, action, rate); }
    static Ease* easeInOut(ActionInterval* action, float rate) { return create(Curve::InOut, action, rate); }
    bool init(Curve curve, ActionInterval* action, float parameter);

    // the curves themselves: 0 at 0 and 1 at 1
    static float apply(Curve curve, float t, float parameter);

    // running
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Ease* clone() const override;
    Ease* reverse() const override;  // the mirrored curve over the reversed action

    Curve getCurve() const { return curve_; }
    ActionInterval* getInner() const { return inner_.get(); }

private:
    RefPtr<ActionInterval> inner_;   // the action that is eased
    Curve curve_ = Curve::BackOut;   // the shape of its pace
    float parameter_ = 0.0f;         // rate or period, for the curves that take one
};

}  // namespace eng
