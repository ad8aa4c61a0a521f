#include "battle/enemies/Shooter_Pattern.h"

void Shooter_Pattern::shootBullet() {}

