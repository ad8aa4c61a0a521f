/*
 * Checks how a text label is measured, broken into lines, rendered to a texture and drawn.
 * Expected sizes come from the font cache, so the tests hold for whatever metrics the test font
 * has, and rendering is judged by reading the texture's pixels. Text, font and alignment are baked
 * into that texture, while colour and opacity are applied when it is drawn; several tests depend
 * on this split.
 */
#include "engine/Label.h"

#include "engine/FontCache.h"
#include "support/LogCapture.h"
#include "support/TestAssets.h"
#include "support/UiScene.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using eng::Label;
using eng::Size;
using eng::TextHAlignment;

constexpr const char* kFont = test::TestAssets::kFont;

// Gives the expectations the same font metrics a label of that size works with. The tests set up
// their TestAssets before calling it.
eng::Font* font(int size) { return eng::FontCache::instance().getFont(kFont, size); }

// The columns of one pixel row range that hold any ink: first and last, or (-1, -1).
std::pair<int, int> inkColumns(eng::Texture* texture, int rowFrom, int rowTo) {
    int first = -1, last = -1;
    // The range stops before rowTo. The scan goes row by row, so a later row may still move the
    // first column left, and ink means an alpha above zero.
    for (int y = rowFrom; y < rowTo; ++y)
        for (int x = 0; x < texture->getPixelsWide(); ++x)
            if (texture->pixelAt(x, y)[3] > 0) {
                if (first < 0 || x < first) first = x;
                last = std::max(last, x);
            }
    return {first, last};
}

TEST(Label, MeasuresItsTextWithTheFont) {
    test::TestAssets assets;
    Label* label = Label::create("STAGE 12", kFont, 110);
    ASSERT_NE(label, nullptr);
    ASSERT_NE(font(110), nullptr);
    EXPECT_EQ(label->getContentSize(), Size(static_cast<float>(font(110)->measureWidth("STAGE 12")),
                                            static_cast<float>(font(110)->getLineHeight())));
    EXPECT_GT(label->getContentSize().width, 300);
    EXPECT_EQ(label->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));

    // Copied before the text changes, since the label's own size follows its new text at once.
    Size before = label->getContentSize();
    label->setString("STAGE 123");
    EXPECT_GT(label->getContentSize().width, before.width);
}

TEST(Label, BreaksLinesAtNewlinesAndIsAsWideAsItsWidestLine) {
    test::TestAssets assets;
    struct Case {
        const char* text;
        std::size_t lines;
        const char* widest;
    };
    // A newline at the very end opens another, empty line: "trailing\n" counts as 2 lines and is
    // twice the line height tall.
    for (Case c : {Case{"STAGE\n5", 2, "STAGE"}, Case{"x\nlonger line\nmid", 3, "longer line"},
                   Case{"trailing\n", 2, "trailing"}}) {
        Label* label = Label::create(c.text, kFont, 60);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getLineCount(), c.lines) << c.text;
        EXPECT_EQ(label->getContentSize().width, font(60)->measureWidth(c.widest)) << c.text;
        EXPECT_EQ(label->getContentSize().height, font(60)->getLineHeight() * static_cast<int>(c.lines)) << c.text;
    }
}

TEST(Label, AMissingFontMakesNoLabelAndSaysWhich) {
    test::TestAssets assets;
    test::LogCapture log;
    EXPECT_EQ(Label::create("PAUSE", "fonts/Nothing-Here.ttf", 160), nullptr);
    EXPECT_TRUE(log.contains("fonts/Nothing-Here.ttf"));

    Label* label = Label::create("PAUSE", kFont, 160);
    ASSERT_NE(label, nullptr);
    // A refused font changes nothing: the label keeps its old file and also its old size of 160,
    // not the 20 asked for.
    EXPECT_FALSE(label->setFont("fonts/Nothing-Here.ttf", 20));
    EXPECT_EQ(label->getFontFile(), kFont);
    EXPECT_EQ(label->getFontSize(), 160);
}

TEST(Label, RendersWhiteGlyphsOnceAndAgainOnlyWhenTextFontOrAlignmentChange) {
    test::TestAssets assets;
    Label* label = Label::create("7", kFont, 40);
    ASSERT_NE(label, nullptr);
    eng::Texture* first = label->getTexture();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getContentSize(), label->getContentSize());
    bool anyInk = false;
    for (int y = 0; y < first->getPixelsHigh(); ++y)
        for (int x = 0; x < first->getPixelsWide(); ++x) {
            const uint8_t* p = first->pixelAt(x, y);
            if (p[3] == 0) continue;
            anyInk = true;
            // The bitwise AND gives 255 only if red, green and blue are all 255. Pixels with zero
            // alpha were skipped above, since their colour is never seen.
            EXPECT_EQ(p[0] & p[1] & p[2], 255) << "glyphs are white; colour comes from the tint";
        }
    EXPECT_TRUE(anyInk);

    // Holding the texture keeps its address taken, so a newly rendered one cannot land there and
    // pass for the old one in the pointer comparisons.
    eng::RefPtr<eng::Texture> held = first;
    // Setting the same text again, or changing either colour or the opacity, must not render anew.
    label->setString("7");
    label->setColor({137, 159, 163});
    label->setTextColor({255, 174, 0, 255});
    label->setOpacity(50);
    EXPECT_EQ(label->getTexture(), held.get());

    label->setString("6");
    eng::RefPtr<eng::Texture> second = label->getTexture();
    EXPECT_NE(second.get(), held.get());
    label->setHorizontalAlignment(TextHAlignment::Right);
    eng::RefPtr<eng::Texture> third = label->getTexture();
    EXPECT_NE(third.get(), second.get());
    ASSERT_TRUE(label->setFont(kFont, 80));
    EXPECT_NE(label->getTexture(), third.get());
    // Compares size 80 with the very first texture, which was rendered at size 40.
    EXPECT_GT(label->getContentSize().height, held->getContentSize().height);
}

TEST(Label, AlignsShorterLinesLeftCentreOrRight) {
    test::TestAssets assets;
    int lineHeight = font(50)->getLineHeight();
    struct Case {
        TextHAlignment alignment;
        const char* name;
    };
    for (Case c : {Case{TextHAlignment::Left, "left"}, Case{TextHAlignment::Center, "centre"},
                   Case{TextHAlignment::Right, "right"}}) {
        // The long first line sets the texture's width, and the short second line leaves room to
        // see where it was put.
        Label* label = Label::create("WWWWWWWW\nii", kFont, 50);
        ASSERT_NE(label, nullptr);
        label->setHorizontalAlignment(c.alignment);
        eng::Texture* texture = label->getTexture();
        ASSERT_NE(texture, nullptr);
        int width = texture->getPixelsWide();
        // Reads the second line alone: pixel rows count from the top, so it fills the rows from
        // one line height to two.
        auto [first, last] = inkColumns(texture, lineHeight, 2 * lineHeight);
        ASSERT_GE(first, 0) << c.name;
        int middle = (first + last) / 2;
        // In a texture 400 pixels wide, left-aligned ink has to end before column 100, centred ink
        // has its middle between 160 and 240, and right-aligned ink starts after 300.
        switch (c.alignment) {
            case TextHAlignment::Left: EXPECT_LT(last, width / 4) << c.name; break;
            case TextHAlignment::Center: EXPECT_NEAR(middle, width / 2, width / 10) << c.name; break;
            case TextHAlignment::Right: EXPECT_GT(first, width * 3 / 4) << c.name; break;
        }
    }
}

TEST(Label, DrawsItsTextTintedByTextColourTimesNodeColourAtItsOpacity) {
    test::TestAssets assets;
    test::UiScene ui;
    Label* label = Label::create("+250", kFont, 70);
    ASSERT_NE(label, nullptr);
    label->setColor({255, 174, 0});
    label->setOpacity(200);
    label->setPosition(300, 400);
    ui.add(label);

    auto quads = ui.draw().quads();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].texture, label->getTexture());
    EXPECT_EQ(quads[0].textureKey, "label:+250");
    EXPECT_EQ(quads[0].centre, eng::Vec2(300, 400));
    // The text colour has not been set yet and acts as white, so the node colour comes through the
    // product unchanged.
    EXPECT_EQ(quads[0].tint, eng::Color3B(255, 174, 0));
    EXPECT_EQ(quads[0].opacity, 200);

    // Now the other way round: with a white node colour the product is the text colour alone.
    label->setColor(eng::Color3B::white());
    label->setTextColor({101, 135, 147, 255});
    EXPECT_EQ(ui.draw().quads().at(0).tint, eng::Color3B(101, 135, 147));
}

// Unlike a missing font, empty text still gives a usable label; it just has no texture and sends
// no quad until some text is set.
TEST(Label, EmptyTextHasNoWidthAndDrawsNothing) {
    test::TestAssets assets;
    test::UiScene ui;
    Label* label = Label::create("", kFont, 55);
    ASSERT_NE(label, nullptr);
    ui.add(label);
    EXPECT_EQ(label->getContentSize().width, 0);
    EXPECT_EQ(label->getTexture(), nullptr);
    EXPECT_TRUE(ui.draw().quads().empty());
    label->setString("Lv.1        Lv.2");
    EXPECT_GT(label->getContentSize().width, 0);
    EXPECT_EQ(ui.draw().quads().size(), 1u);
}

}  // namespace
