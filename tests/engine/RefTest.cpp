#include "engine/AutoreleasePool.h"
#include "engine/Ref.h"
#include "engine/RefPtr.h"

#include <gtest/gtest.h>

namespace {

struct Probe : eng::Ref {
    static inline int alive = 0;
    Probe() { ++alive; }
    ~Probe() override { --alive; }
    bool init(bool ok) { return ok; }
};

TEST(Ref, CreateHandsTheObjectToThePoolUntilTheFrameEnds) {
    Probe* p = eng::createAutoreleased<Probe>(true);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Probe::alive, 1);
    eng::RefPtr<Probe> kept(p);
    eng::AutoreleasePool::instance().drain();
    EXPECT_EQ(Probe::alive, 1);
    EXPECT_EQ(p->refCount(), 1u);
    kept.reset();
    EXPECT_EQ(Probe::alive, 0);
}

TEST(Ref, FailedInitialisationReturnsNothingAndLeaksNothing) {
    EXPECT_EQ(eng::createAutoreleased<Probe>(false), nullptr);
    EXPECT_EQ(Probe::alive, 0);
}

TEST(Ref, UnretainedObjectDiesWithTheDrain) {
    eng::createAutoreleased<Probe>(true);
    eng::AutoreleasePool::instance().drain();
    EXPECT_EQ(Probe::alive, 0);
}

}  // namespace
