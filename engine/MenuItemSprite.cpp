/*
 * Keeps up to three child pictures on a button and shows the one that fits its state. Every change
 * of picture, enabled flag or press ends in updateImagesVisibility(), which reads the flags held
 * by MenuItem, so the base flag has to be set before it runs. The picture setters go through
 * replaceImage(), which keeps each slot and the child list in step.
 */
#include "engine/MenuItemSprite.h"

namespace eng {

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Callback callback) {
    return create(normal, selected, nullptr, std::move(callback));
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Callback callback) {
    auto* item = new MenuItemSprite();
    if (!item->initWithNormalSprite(normal, selected, disabled, std::move(callback))) {
        item->release();
        return nullptr;
    }
    item->autorelease();
    return item;
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled, Callback callback) {
    // The base init comes first, since the setters below add children and set the size of an
    // initialised node.
    if (!initWithCallback(std::move(callback))) return false;
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

// ---------------------------------------------------------------- pictures

void MenuItemSprite::replaceImage(Node*& slot, Node* image) {
    // Setting the same picture again leaves the children alone, but setNormalImage() still takes
    // over its present size afterwards.
    if (image == slot) return;
    if (image && image->getParent()) {
        // Already shown elsewhere (or as another of our pictures): a node has one parent.
        if (image->getParent() != this) return;
        if (image == normalImage_ || image == selectedImage_ || image == disabledImage_) return;
    }
    // The slots are plain pointers and the child list holds the pictures, so the slot is
    // overwritten right after its old picture is removed.
    if (slot) removeChild(slot, true);
    slot = image;
    if (image) {
        // With anchor and position both at zero, the picture's bottom-left corner lies on the
        // item's origin and the picture covers the content area.
        image->setAnchorPoint({0, 0});
        image->setPosition(0, 0);
        addChild(image);
    }
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(normalImage_, image);
    // A null picture leaves the button at the size it had.
    if (normalImage_) setContentSize(normalImage_->getContentSize());
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replaceImage(selectedImage_, image);
    updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* image) {
    replaceImage(disabledImage_, image);
    updateImagesVisibility();
}

// Disabled wins over pressed: a disabled item held by a finger shows its disabled picture, or the
// resting one if it has none, but not the pressed one.
void MenuItemSprite::updateImagesVisibility() {
    Node* shown = normalImage_;
    if (!enabled_ && disabledImage_) shown = disabledImage_;
    else if (enabled_ && selected_ && selectedImage_) shown = selectedImage_;
    for (Node* image : {normalImage_, selectedImage_, disabledImage_})
        if (image) image->setVisible(image == shown);
}

// ---------------------------------------------------------------- state

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

Rect MenuItemSprite::hitRect() const {
    if (!normalImage_) return MenuItem::hitRect();
    // The content size was copied when the picture was set, so the picture's present box is joined
    // to it. If a 100 x 100 picture has grown to 200 x 150, the area is 200 x 150; if it shrank,
    // the old area still counts.
    return normalImage_->getBoundingBox().unionWith(MenuItem::hitRect());
}

}  // namespace eng
