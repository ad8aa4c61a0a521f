/*
 * Checks how reference-counted objects live and die around the autorelease pool: creation leaves
 * the pool holding a reference, and the drain gives it up. Probe counts its living instances, so
 * the tests can see a destructor run without touching the dead object. The live count and the
 * census are shared by the whole process, so a test has to drain, release and switch the census
 * off before it ends.
 */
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
    // The drain took the pool's reference, so the single one left belongs to kept, and its reset
    // destroys the object.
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

struct OtherProbe : eng::Ref {
    bool init() { return true; }
};

TEST(Ref, LiveCountFollowsEveryObjectFromMakingToDestruction) {
    // The count is static, so the test measures differences from this start instead of assuming
    // zero.
    const int64_t before = eng::Ref::liveObjects();
    Probe* kept = eng::createAutoreleased<Probe>(true);
    kept->retain();
    eng::createAutoreleased<Probe>(true);
    EXPECT_EQ(eng::Ref::liveObjects(), before + 2);
    eng::AutoreleasePool::instance().drain();
    EXPECT_EQ(eng::Ref::liveObjects(), before + 1);
    kept->release();
    EXPECT_EQ(eng::Ref::liveObjects(), before);
    EXPECT_EQ(eng::createAutoreleased<Probe>(false), nullptr);
    EXPECT_EQ(eng::Ref::liveObjects(), before);
}

TEST(Ref, CensusListsTheKindsMadeWhileItIsOn) {
    Probe* early = eng::createAutoreleased<Probe>(true);
    early->retain();
    eng::Ref::setCensus(true);
    eng::RefPtr<Probe> probe(eng::createAutoreleased<Probe>(true));
    eng::RefPtr<OtherProbe> other(eng::createAutoreleased<OtherProbe>());
    eng::AutoreleasePool::instance().drain();
    auto kinds = eng::Ref::liveKinds();
    EXPECT_EQ(kinds.size(), 2u);  // the one made before the census is not listed
    EXPECT_EQ(kinds["(anonymous namespace)::Probe"], 1);
    EXPECT_EQ(kinds["(anonymous namespace)::OtherProbe"], 1);

    other.reset();
    early->release();  // never listed: letting it go leaves the list alone
    kinds = eng::Ref::liveKinds();
    EXPECT_EQ(kinds.size(), 1u);
    EXPECT_EQ(kinds.count("(anonymous namespace)::OtherProbe"), 0u);
    // Switching off empties the list even though probe still holds a live object.
    eng::Ref::setCensus(false);
    EXPECT_TRUE(eng::Ref::liveKinds().empty());
}

}  // namespace
