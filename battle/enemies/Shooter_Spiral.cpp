#include "battle/enemies/Shooter_Spiral.h"

void Shooter_Spiral::shootBullet() {}
void Shooter_Spiral::spiral() {}
void Shooter_Spiral::multiSpiral() {}
void Shooter_Spiral::bidirSpiral() {}

