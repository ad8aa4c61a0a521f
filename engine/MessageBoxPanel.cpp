/*
 * Builds a modal box from generated textures and labels, then runs its input until it is closed.
 * init() measures the wrapped texts, derives the panel height from them, places the parts and
 * creates the listeners; onEnter() registers these and onExit() or close() removes them. Touches
 * only change pressing_ and the button's texture until a lift on OK calls close(), as the back key
 * also does. close() reports through whenClosed_ and leaves taking the panel out of the tree to
 * the one told.
 */
#include "engine/MessageBoxPanel.h"

#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/LayerColor.h"
#include "engine/Log.h"
#include "engine/Texture.h"
#include "engine/Touch.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

namespace eng {

namespace {

constexpr float kPadding = 70;         // between the panel's edge and what it holds
constexpr float kGap = 40;             // between the title and the text
constexpr float kButtonGap = 70;       // between the text and the button
constexpr float kButtonWidth = 360;
constexpr float kButtonHeight = 140;
constexpr float kCornerRadius = 48;
constexpr float kBorderWidth = 6;

// A rounded rectangle with an edge of its own colour, antialiased by the distance of each
// pixel's centre from the outline, as a picture of exactly `width` x `height` pixels.
Texture* roundedRect(int width, int height, float radius, Color4B fill, Color4B edge, float edgeWidth,
                     const std::string& key) {
    // Starts fully transparent, so pixels outside the shape can simply be skipped below.
    std::vector<uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    const float hx = static_cast<float>(width) * 0.5f, hy = static_cast<float>(height) * 0.5f;
    // No corner can be rounder than half the shorter side. The button asks for 70 at a height of
    // 140, which makes its ends half circles.
    radius = std::min({radius, hx, hy});
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Folds the four corners into one: qx and qy measure from the centre of the corner's
            // circle, positive towards the outside.
            float qx = std::fabs(static_cast<float>(x) + 0.5f - hx) - hx + radius;
            float qy = std::fabs(static_cast<float>(y) + 0.5f - hy) - hy + radius;
            // Signed distance to the outline, negative inside. On the 360 x 140 button with radius
            // 70, pixel (359, 70) has qx 69.5 and qy 0.5, so it lies about 0.5 inside; pixel (0,
            // 0) has 69.5 for both and lies about 28 outside.
            float outside = std::hypot(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - radius;
            // A pixel whose centre is exactly on the outline is half covered; the fade is one
            // pixel wide.
            float coverage = std::clamp(0.5f - outside, 0.f, 1.f);
            if (coverage <= 0.f) continue;
            float inner = std::clamp(0.5f - (outside + edgeWidth), 0.f, 1.f);  // 1 inside the edge
            uint8_t* p = &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4];
            // Blends from the edge colour at inner 0 to the fill at inner 1. With an edge 6 wide,
            // a pixel 0.5 inside is all edge and one 9.5 inside is all fill.
            auto mix = [inner](uint8_t a, uint8_t b) {
                return static_cast<uint8_t>(
                    std::lround(static_cast<float>(a) * inner + static_cast<float>(b) * (1 - inner)));
            };
            p[0] = mix(fill.r, edge.r);
            p[1] = mix(fill.g, edge.g);
            p[2] = mix(fill.b, edge.b);
            // Only alpha is scaled by coverage; the colour channels keep their full value on the
            // faded rim.
            p[3] = static_cast<uint8_t>(std::lround(coverage * mix(fill.a, edge.a)));
        }
    }
    return Texture::create(width, height, std::move(rgba), key);
}

// The text broken into lines no wider than `width`, at the blanks; a word wider than that
// keeps a line of its own. Line breaks already in the text stay.
std::string wrapped(const std::string& text, Label& probe, float width) {
    std::string out;
    std::istringstream paragraphs(text);
    std::string paragraph;
    bool firstParagraph = true;
    while (std::getline(paragraphs, paragraph)) {
        if (!firstParagraph) out += '\n';
        firstParagraph = false;
        // Reading word by word drops leading blanks and turns a run of blanks into one. An empty
        // paragraph still gives an empty line.
        std::istringstream words(paragraph);
        std::string word, line;
        while (words >> word) {
            std::string longer = line.empty() ? word : line + " " + word;
            // The width is measured by setting the text on the probe, so the probe is left holding
            // the last line tried.
            probe.setString(longer);
            // The check for an empty line lets a word that is too wide stand alone instead of
            // putting a blank line before it.
            if (!line.empty() && probe.getContentSize().width > width) {
                out += line + '\n';
                line = word;
            } else {
                line = longer;
            }
        }
        out += line;
    }
    return out;
}

// Scales the colour but keeps its alpha: a grey of 120 at 0.85 becomes 102. The clamp keeps a
// factor above 1 from wrapping round.
Color4B shadeOf(Color4B c, float by) {
    auto s = [by](uint8_t v) { return static_cast<uint8_t>(std::clamp(std::lround(v * by), 0L, 255L)); };
    return {s(c.r), s(c.g), s(c.b), c.a};
}

}  // namespace

MessageBoxPanel* MessageBoxPanel::create(const std::string& message, const std::string& title,
                                         const MessageBoxStyle& style, std::function<void()> closed) {
    auto* panel = new MessageBoxPanel();
    // If init() fails the caller gets null and `closed` is not called, so the caller has to deal
    // with that case itself.
    if (!panel->init(message, title, style, std::move(closed))) {
        panel->release();
        return nullptr;
    }
    panel->autorelease();
    return panel;
}

bool MessageBoxPanel::init(const std::string& message, const std::string& title, const MessageBoxStyle& style,
                           std::function<void()> closed) {
    if (!Node::init()) return false;
    message_ = message;
    title_ = title;
    style_ = style;
    whenClosed_ = std::move(closed);

    const Size screen = Director::instance().getVisibleSize();
    // Keeps a margin at both sides on a narrow screen. With the default 900, a screen 1080 across
    // gives 900 and 760 inside; one 800 across gives 660 and 520.
    const float width = std::min(style_.width, screen.width - 2 * kPadding);
    const float inside = width - 2 * kPadding;
    setContentSize(screen);

    Label* titleLabel = Label::create(title_, style_.fontFile, style_.titleSize);
    Label* textLabel = Label::create("", style_.fontFile, style_.textSize);
    Label* okLabel = Label::create(style_.buttonLabel, style_.fontFile, style_.buttonTextSize);
    if (!titleLabel || !textLabel || !okLabel) {
        // The log line carries title and message, so the text is not lost with the box.
        ENG_LOG("MessageBoxPanel: no font \"%s\" to show [%s] %s", style_.fontFile.c_str(), title_.c_str(),
                message_.c_str());
        return false;
    }
    // Each label serves as its own probe, so setString() with the wrapped result must follow the
    // measuring. The heights below depend on it too.
    titleLabel->setString(wrapped(title_, *titleLabel, inside));
    textLabel->setString(wrapped(message_, *textLabel, inside));
    for (Label* label : {titleLabel, textLabel}) label->setHorizontalAlignment(TextHAlignment::Center);
    titleLabel->setTextColor(style_.titleColor);
    textLabel->setTextColor(style_.textColor);
    okLabel->setTextColor(style_.buttonText);

    // An empty text counts as height 0 whatever its label measures, and its label is not added.
    const float titleHeight = title_.empty() ? 0 : titleLabel->getContentSize().height;
    const float textHeight = message_.empty() ? 0 : textLabel->getContentSize().height;
    // The gap is counted only between two texts. A title 100 high and a text 200 high give 70 +
    // 100 + 40 + 200 + 70 + 140 + 70 = 690.
    const float height = kPadding + titleHeight + (titleHeight > 0 && textHeight > 0 ? kGap : 0) + textHeight +
                         kButtonGap + kButtonHeight + kPadding;

    // The veil may be missing without failing the box, while the panel and button faces may not.
    // Drawing order: veil 0, panel 1, texts and button 2, the button's word 3.
    if (LayerColor* veil = LayerColor::create(style_.shade, screen.width, screen.height)) addChild(veil, 0);
    Texture* face = roundedRect(static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height)),
                                kCornerRadius, style_.panel, style_.border, kBorderWidth, "message box panel");
    Sprite* panel = face ? Sprite::createWithTexture(face) : nullptr;
    if (!panel) return false;
    const float cx = screen.width / 2, cy = screen.height / 2;
    panel->setPosition(cx, cy);
    addChild(panel, 1);

    // y is the upper edge of what comes next and moves downwards. At height 690 and cy 960 it
    // starts at 1235, the title's centre is at 1185, and the text begins at 1095.
    float y = cy + height / 2 - kPadding;
    if (titleHeight > 0) {
        titleLabel->setPosition(cx, y - titleHeight / 2);
        addChild(titleLabel, 2);
        y -= titleHeight + kGap;
    }
    if (textHeight > 0) {
        textLabel->setPosition(cx, y - textHeight / 2);
        addChild(textLabel, 2);
    }

    const int bw = static_cast<int>(kButtonWidth), bh = static_cast<int>(kButtonHeight);
    // Both faces are made now, since showPressed() only swaps textures.
    buttonUp_ = roundedRect(bw, bh, kButtonHeight / 2, style_.button, shadeOf(style_.button, 0.85f), kBorderWidth,
                            "message box button");
    buttonDown_ = roundedRect(bw, bh, kButtonHeight / 2, style_.buttonPressed, shadeOf(style_.buttonPressed, 0.85f),
                              kBorderWidth, "message box button held");
    Sprite* button = buttonUp_ ? Sprite::createWithTexture(buttonUp_.get()) : nullptr;
    if (!button || !buttonDown_) return false;
    // Placed from the bottom edge. In the 690 example the centre is at 755 and the top at 825,
    // which is 70 below the text's end at 895.
    button->setPosition(cx, cy - height / 2 + kPadding + kButtonHeight / 2);
    addChild(button, 2);
    button_ = button;
    okLabel->setPosition(button->getPosition());
    addChild(okLabel, 3);

    // The listeners are only created here; they get no input until onEnter() registers them.
    touches_ = EventListenerTouchOneByOne::createFor(this, true, &MessageBoxPanel::touchBegan,
                                                     &MessageBoxPanel::touchMoved, &MessageBoxPanel::touchEnded,
                                                     &MessageBoxPanel::touchCancelled);
    keys_ = EventListenerKeyboard::create();
    if (!touches_ || !keys_) return false;
    keys_->setSwallowKeys(true);
    // The lambda holds a plain `this`, so the listener must not stay registered longer than the
    // panel lives. Back closes without the click sound.
    keys_->onKeyReleased = [this](int keyCode) {
        if (keyCode == static_cast<int>(KeyCode::Back)) close(false);
    };
    return true;
}

// ---------------------------------------------------------------- input

void MessageBoxPanel::onEnter() {
    Node::onEnter();
    EventDispatcher& dispatcher = Director::instance().eventDispatcher();
    // A box that was closed stays without input if it enters the tree again, and a listener that
    // is already registered is not added twice.
    if (!closed_ && !touches_->isRegistered())
        dispatcher.addEventListenerWithFixedPriority(touches_.get(), kInputPriority);
    if (!closed_ && !keys_->isRegistered()) dispatcher.addEventListenerWithFixedPriority(keys_.get(), kInputPriority);
}

void MessageBoxPanel::onExit() {
    EventDispatcher& dispatcher = Director::instance().eventDispatcher();
    dispatcher.removeEventListener(touches_.get());
    dispatcher.removeEventListener(keys_.get());
    Node::onExit();
}

Vec2 MessageBoxPanel::okButtonCentre() const { return convertToWorldSpace(button_->getPosition()); }

bool MessageBoxPanel::onButton(Vec2 designPoint) const {
    Rect box = button_->getBoundingBox();
    // The button's box is in the panel's space, so the point is converted to the panel's space and
    // not the button's.
    Vec2 p = convertToNodeSpace(designPoint);
    return box.containsPoint(p);
}

void MessageBoxPanel::showPressed(bool pressed) {
    if (pressed == pressing_) return;
    pressing_ = pressed;
    button_->setTexture(pressed ? buttonDown_.get() : buttonUp_.get());
}

bool MessageBoxPanel::touchBegan(Touch* touch) {
    showPressed(!closed_ && onButton(touch->getLocation()));
    return true;  // every touch is the box's while it is up
}

void MessageBoxPanel::touchMoved(Touch* touch) {
    // The touch must have begun on OK: sliding on from elsewhere does not press it, while sliding
    // off and back does.
    showPressed(!closed_ && onButton(touch->getStartLocation()) && onButton(touch->getLocation()));
}

void MessageBoxPanel::touchEnded(Touch* touch) {
    // Has to be read before showPressed(false) clears pressing_. The place is tested again because
    // the lift may be off the button without a move before it.
    const bool onOk = pressing_ && onButton(touch->getLocation());
    showPressed(false);
    if (onOk) close(true);
}

void MessageBoxPanel::touchCancelled(Touch*) { showPressed(false); }

// ---------------------------------------------------------------- closing

void MessageBoxPanel::close(bool pressed) {
    if (closed_) return;
    // Set before anything else is called, so a close() from inside the callback returns at once.
    closed_ = true;
    if (pressed && !style_.clickEffect.empty()) AudioEngine::instance().playEffect(style_.clickEffect);
    EventDispatcher& dispatcher = Director::instance().eventDispatcher();
    // Input is given up before the callback, so a new box opened there does not compete with this
    // one.
    dispatcher.removeEventListener(touches_.get());
    dispatcher.removeEventListener(keys_.get());
    RefPtr<MessageBoxPanel> keep(this);  // the one told may let go of the box
    if (whenClosed_) whenClosed_();
}

}  // namespace eng
