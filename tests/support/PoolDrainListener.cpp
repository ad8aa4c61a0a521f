#include "engine/AutoreleasePool.h"

#include <gtest/gtest.h>

namespace {

// Objects a test made with create() and never handed to anyone wait in the autorelease pool
// for the end of a frame that, in a plain test, never comes. Draining after every test lets
// them go, so the leak checker reports only what is really lost.
class PoolDrainListener : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { eng::AutoreleasePool::instance().drain(); }
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new PoolDrainListener);
    return true;
}();

}  // namespace
