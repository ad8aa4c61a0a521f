/*
 * Checks the easing curves twice: as plain functions at chosen points, and as actions that scale a
 * node frame by frame. The table covers starts, middles and ends, where the ends must be exact
 * because an eased action has to finish on its target. The last test reverses eased actions and
 * checks which curve comes back.
 */
#include "engine/Director.h"
#include "engine/Ease.h"
#include "engine/Node.h"
#include "engine/ScaleBy.h"
#include "engine/ScaleTo.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Curve = eng::Ease::Curve;

// One sample of a curve: at time t, with the given parameter, the expected value within the
// tolerance.
struct CurvePoint {
    const char* name;
    Curve curve;
    float parameter;
    float t;
    float expected;
    float tolerance;  // 0: exact
};

TEST(Ease, CurvesHaveTheirTextbookValues) {
    // Several values can be worked out by hand. Exponential-out at 0.5 is 1 - 2^-5 = 0.96875,
    // back-in at 0.5 is 1 - 1.0876975, and in-out with 2 at 0.25 is 0.5 * 0.5^2 = 0.125. Ease-out
    // takes the root, 0.5^(1/2) = 0.7071.
    const std::vector<CurvePoint> points = {
        {"back-out start", Curve::BackOut, 0, 0.0f, 0.0f, 0},
        {"back-out overshoot", Curve::BackOut, 0, 0.5f, 1.0876975f, 1e-5f},
        {"back-out end", Curve::BackOut, 0, 1.0f, 1.0f, 0},
        {"back-in start", Curve::BackIn, 0, 0.0f, 0.0f, 0},
        {"back-in pull-back", Curve::BackIn, 0, 0.5f, -0.0876975f, 1e-5f},
        {"back-in end", Curve::BackIn, 0, 1.0f, 1.0f, 0},
        {"exponential-out start", Curve::ExponentialOut, 0, 0.0f, 0.0f, 0},
        {"exponential-out middle", Curve::ExponentialOut, 0, 0.5f, 0.96875f, 1e-6f},
        {"exponential-out end", Curve::ExponentialOut, 0, 1.0f, 1.0f, 0},
        {"exponential-in middle", Curve::ExponentialIn, 0, 0.5f, 0.03125f, 1e-6f},
        {"exponential-in end", Curve::ExponentialIn, 0, 1.0f, 1.0f, 0},
        {"elastic-out end", Curve::ElasticOut, 0.3f, 1.0f, 1.0f, 0},
        // 2^-5 * sin((0.5 - 0.075) * 2 pi / 0.3) + 1
        {"elastic-out middle", Curve::ElasticOut, 0.3f, 0.5f,
         1.0f + 0.03125f * std::sin(0.425f * 2.0f * 3.14159265f / 0.3f), 1e-5f},
        {"ease-in square", Curve::In, 2.0f, 0.5f, 0.25f, 1e-6f},
        {"ease-out square", Curve::Out, 2.0f, 0.5f, 0.70710678f, 1e-6f},
        {"ease-in-out square, first quarter", Curve::InOut, 2.0f, 0.25f, 0.125f, 1e-6f},
        {"ease-in-out square, middle", Curve::InOut, 2.0f, 0.5f, 0.5f, 1e-6f},
        {"ease-in-out square, third quarter", Curve::InOut, 2.0f, 0.75f, 0.875f, 1e-6f},
    };
    for (const CurvePoint& p : points) {
        float value = eng::Ease::apply(p.curve, p.t, p.parameter);
        if (p.tolerance == 0) EXPECT_EQ(value, p.expected) << p.name;
        else EXPECT_NEAR(value, p.expected, p.tolerance) << p.name;
    }
}

class EaseOnNodes : public test::EngineFixture {};

TEST_F(EaseOnNodes, BulletSwellsPastFullSizeAndSettlesOnTheLastFrame) {
    runScene();
    eng::Node* bullet = addNode();
    bullet->setScale(0.0f);
    bullet->runAction(eng::Ease::backOut(eng::ScaleTo::create(1.0f, 1.0f)));
    // Scaling from 0 to 1 makes the scale equal to the curve's value, so frame 30 of 60 shows the
    // overshoot at t = 0.5.
    stepFrames(30);
    EXPECT_NEAR(bullet->getScale(), 1.0877f, 1e-4f);
    stepFrames(29);
    // Frame 59 is still above full size. Frame 60 lands on exactly 1 and removes the action.
    EXPECT_GT(bullet->getScale(), 1.0f);
    EXPECT_EQ(bullet->getNumberOfRunningActions(), 1u);
    stepFrames(1);
    EXPECT_EQ(bullet->getScale(), 1.0f);
    EXPECT_EQ(bullet->getNumberOfRunningActions(), 0u);
}

TEST_F(EaseOnNodes, ReverseMirrorsTheCurve) {
    eng::Ease* ease = eng::Ease::backOut(eng::ScaleTo::create(1.0f, 2.0f));
    EXPECT_EQ(ease->reverse(), nullptr);  // a scale-to has no reverse, so neither has its easing
    struct Pair {
        Curve curve;
        Curve mirrored;
    };
    for (Pair p : {Pair{Curve::BackOut, Curve::BackIn}, Pair{Curve::ExponentialIn, Curve::ExponentialOut},
                   Pair{Curve::In, Curve::Out}, Pair{Curve::InOut, Curve::InOut}}) {
        // A scale-by can be reversed, unlike the scale-to above, so its easing can be too.
        eng::Ease* e = eng::Ease::create(p.curve, eng::ScaleBy::create(1.0f, 2.0f), 2.0f);
        eng::Ease* r = e->reverse();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->getCurve(), p.mirrored);
    }
}

}  // namespace
