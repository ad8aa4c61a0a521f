/*
 * Fixes FadeTo's end at 255 and leaves all stepping to it; the reverse is a FadeOut of equal
 * duration.
 */
#include "engine/FadeIn.h"

#include "engine/FadeOut.h"

namespace eng {

FadeIn* FadeIn::create(float duration) { return createAutoreleased<FadeIn>(duration); }

bool FadeIn::init(float duration) { return FadeTo::init(duration, 255); }

FadeIn* FadeIn::clone() const { return FadeIn::create(getDuration()); }

FadeTo* FadeIn::reverse() const { return FadeOut::create(getDuration()); }

}  // namespace eng
