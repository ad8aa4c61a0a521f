#include "arsenal/Energy.h"

// Out of line, so that the class's type information lives in this one file.
Energy::~Energy() = default;
