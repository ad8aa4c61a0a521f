/*
 * Fixes FadeTo's end at 0 and leaves all stepping to it; the reverse is a FadeIn of equal
 * duration.
 */
#include "engine/FadeOut.h"

#include "engine/FadeIn.h"

namespace eng {

FadeOut* FadeOut::create(float duration) { return createAutoreleased<FadeOut>(duration); }

bool FadeOut::init(float duration) { return FadeTo::init(duration, 0); }

FadeOut* FadeOut::clone() const { return FadeOut::create(getDuration()); }

FadeTo* FadeOut::reverse() const { return FadeIn::create(getDuration()); }

}  // namespace eng
