#pragma once

#include "engine/MenuItemSprite.h"

#include <string>

namespace eng {

// A button made from picture files: resting, pressed and (optionally) disabled. Without its
// resting picture there is no button; a missing pressed or disabled picture is logged and the
// resting one stands in.
class MenuItemImage : public MenuItemSprite {
public:
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 Callback callback);
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 const std::string& disabledFile = "", Callback callback = nullptr);
    bool initWithFiles(const std::string& normalFile, const std::string& selectedFile,
                       const std::string& disabledFile, Callback callback);

    // pictures by file; false (and the old picture kept) when the file cannot be loaded
    bool setNormalImageFile(const std::string& file);
    bool setSelectedImageFile(const std::string& file);
    bool setDisabledImageFile(const std::string& file);
};

}  // namespace eng
