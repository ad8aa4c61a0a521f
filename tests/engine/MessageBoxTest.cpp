/*
 * Checks that a message shown with no backend of its own reaches the log, and that an installed
 * backend receives the boxes in the order shown. Both tests swap the one shared backend: install()
 * takes ownership of the new one and hands the previous one back to the caller.
 */
#include "engine/MessageBox.h"

#include "engine/RecordingMessageBox.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using Box = eng::RecordingMessageBox::Box;

TEST(MessageBox, WithoutABackendTheBoxIsLogged) {
    test::LogCapture log;
    eng::MessageBox::install(nullptr);
    eng::MessageBox::show("Get 5000Coin!", "Bravo");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("Bravo"), std::string::npos);
    EXPECT_NE(log.lines()[0].find("Get 5000Coin!"), std::string::npos);
}

TEST(MessageBox, RecordingBackendKeepsEveryBoxInOrder) {
    auto recorder = std::make_unique<eng::RecordingMessageBox>();
    // Ownership goes to MessageBox with the move below, so this plain pointer is how the test
    // still reads the recorded boxes.
    eng::RecordingMessageBox* boxes = recorder.get();
    auto previous = eng::MessageBox::install(std::move(recorder));
    // Holds even if the test above has just installed null.
    ASSERT_NE(previous, nullptr);

    eng::MessageBox::show("Not Enough Coins", "Not Enough Coins");
    eng::MessageBox::show("Thank you so much!", "Bravo");
    eng::MessageBox::show("Not enough Coins", "Not enough Coins");
    EXPECT_EQ(boxes->boxes(), (std::vector<Box>{{"Not Enough Coins", "Not Enough Coins"},
                                                {"Thank you so much!", "Bravo"},
                                                {"Not enough Coins", "Not enough Coins"}}));
    EXPECT_EQ(&eng::MessageBox::backend(), boxes);

    // Putting the old backend back hands the recorder out again, still holding its boxes.
    auto returned = eng::MessageBox::install(std::move(previous));
    EXPECT_EQ(returned.get(), boxes);
    EXPECT_EQ(boxes->count(), 3u);
    boxes->clear();
    EXPECT_TRUE(boxes->boxes().empty());
}

}  // namespace
