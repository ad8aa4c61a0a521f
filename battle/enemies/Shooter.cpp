#include "battle/enemies/Shooter.h"

// Out of line, so that the class's type information lives in this one file.
Shooter::~Shooter() = default;
