/*
 * Runs a stored function as an instant action; an empty one does nothing. A clone copies the
 * function object, including the values it captured.
 */
#include "engine/CallFunc.h"

namespace eng {

CallFunc* CallFunc::create(std::function<void()> function) { return createAutoreleased<CallFunc>(std::move(function)); }

bool CallFunc::init(std::function<void()> function) {
    function_ = std::move(function);
    return true;
}

void CallFunc::execute() {
    if (function_) function_();
}

CallFunc* CallFunc::clone() const { return CallFunc::create(function_); }

CallFunc* CallFunc::reverse() const { return clone(); }

}  // namespace eng
