#pragma once

#include "engine/MenuItem.h"

namespace eng {

// A button drawn by pictures: one for rest, one while pressed, one while disabled. A missing
// pressed or disabled picture shows the resting one instead. The button is as large as its
// resting picture, and takes touches over that picture even when the picture's size changes
// later (a downloaded icon that arrives after the button was made).
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, Callback callback);
    static MenuItemSprite* create(Node* normal, Node* selected = nullptr, Node* disabled = nullptr,
                                  Callback callback = nullptr);
    bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, Callback callback);

    // pictures: each becomes a child at the button's bottom-left corner
    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return normalImage_; }
    Node* getSelectedImage() const { return selectedImage_; }
    Node* getDisabledImage() const { return disabledImage_; }

    // state
    void setEnabled(bool enabled) override;
    void selected() override;
    void unselected() override;
    Rect hitRect() const override;

protected:
    void replaceImage(Node*& slot, Node* image);
    void updateImagesVisibility();

    Node* normalImage_ = nullptr;    // resting picture (a child)
    Node* selectedImage_ = nullptr;  // pressed picture (a child), or null
    Node* disabledImage_ = nullptr;  // disabled picture (a child), or null
};

}  // namespace eng
