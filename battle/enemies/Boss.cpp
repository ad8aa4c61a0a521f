#include "battle/enemies/Boss.h"

// Out of line, so that the class's type information lives in this one file.
Boss::~Boss() = default;
