/*
 * Turns picture file names into sprites and hands them to MenuItemSprite, which does the drawing
 * and switching. Both create() forms end in initWithFiles(), which loads the pictures and passes
 * them to initWithNormalSprite(); the three setters load a new sprite and swap it in on a finished
 * button.
 */
#include "engine/MenuItemImage.h"

#include "engine/Log.h"
#include "engine/Sprite.h"

namespace eng {

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     Callback callback) {
    return create(normalFile, selectedFile, "", std::move(callback));
}

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     const std::string& disabledFile, Callback callback) {
    auto* item = new MenuItemImage();
    if (!item->initWithFiles(normalFile, selectedFile, disabledFile, std::move(callback))) {
        item->release();
        return nullptr;
    }
    item->autorelease();
    return item;
}

bool MenuItemImage::initWithFiles(const std::string& normalFile, const std::string& selectedFile,
                                  const std::string& disabledFile, Callback callback) {
    // The resting picture is loaded first because it alone decides whether there is a button; on
    // failure the other files are not touched.
    Sprite* normal = Sprite::create(normalFile);
    if (!normal) {
        ENG_LOG("MenuItemImage: no button without its picture \"%s\"", normalFile.c_str());
        return false;
    }
    // An empty name and a failed load both give null here, and updateImagesVisibility() falls back
    // to the resting picture for a null one.
    Sprite* selected = selectedFile.empty() ? nullptr : Sprite::create(selectedFile);
    Sprite* disabled = disabledFile.empty() ? nullptr : Sprite::create(disabledFile);
    return initWithNormalSprite(normal, selected, disabled, std::move(callback));
}

bool MenuItemImage::setNormalImageFile(const std::string& file) {
    Sprite* image = Sprite::create(file);
    if (!image) return false;
    setNormalImage(image);
    return true;
}

bool MenuItemImage::setSelectedImageFile(const std::string& file) {
    Sprite* image = Sprite::create(file);
    if (!image) return false;
    setSelectedImage(image);
    return true;
}

bool MenuItemImage::setDisabledImageFile(const std::string& file) {
    Sprite* image = Sprite::create(file);
    if (!image) return false;
    setDisabledImage(image);
    return true;
}

}  // namespace eng
