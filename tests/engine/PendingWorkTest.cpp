#include "engine/PendingWork.h"

#include "engine/MainThreadQueue.h"
#include "support/EngineFixture.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

class PendingWork : public test::EngineFixture {
protected:
    void SetUp() override {
        test::EngineFixture::SetUp();
        eng::PendingWork::instance().clear();
    }
    void TearDown() override {
        eng::PendingWork::instance().clear();
        test::EngineFixture::TearDown();
    }
};

// The wait ends when another thread's work has put its result on the queue, and only then:
// the result is there when the next frame drains the queue.
TEST_F(PendingWork, TheWaitEndsOnceEveryResultIsQueued) {
    eng::PendingWork& work = eng::PendingWork::instance();
    std::vector<std::string> ran;
    eng::PendingWork::Ticket first = work.begin("first");
    eng::PendingWork::Ticket second = work.begin("second");
    EXPECT_EQ(work.under(), (std::vector<std::string>{"first", "second"}));
    std::thread worker([&] {
        std::this_thread::sleep_for(30ms);
        work.post(second, [&] { ran.push_back("second"); });
        std::this_thread::sleep_for(30ms);
        work.post(first, [&] { ran.push_back("first"); });
    });
    EXPECT_EQ(work.waitUntilSettled(10s), 0u);
    EXPECT_EQ(work.count(), 0u);
    EXPECT_EQ(eng::MainThreadQueue::instance().pending(), 2u);
    worker.join();
    eng::MainThreadQueue::instance().drain();
    EXPECT_EQ(ran, (std::vector<std::string>{"second", "first"}));
    work.end(first);  // ended twice: nothing happens
    EXPECT_EQ(work.waitUntilSettled(10s), 0u);
}

// Work that overstays is given up after the limit, counted from when it began, and its owner is
// told on the main thread; work that still finishes in time is not.
TEST_F(PendingWork, WorkThatOverstaysIsGivenUpAndItsOwnerTold) {
    eng::PendingWork& work = eng::PendingWork::instance();
    std::thread::id toldOn;
    int told = 0;
    auto before = std::chrono::steady_clock::now();
    work.begin("never ends", [&] {
        ++told;
        toldOn = std::this_thread::get_id();
    });
    eng::PendingWork::Ticket quick = work.begin("quick", [&] { told += 100; });
    std::thread worker([&] { work.end(quick); });
    EXPECT_EQ(work.waitUntilSettled(200ms), 1u);
    worker.join();
    EXPECT_GE(std::chrono::steady_clock::now() - before, 200ms);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(toldOn, std::this_thread::get_id());
    EXPECT_EQ(work.count(), 0u);
}

}  // namespace
