#include "arsenal/Item.h"

// Out of line, so that the class's type information lives in this one file.
Item::~Item() = default;
