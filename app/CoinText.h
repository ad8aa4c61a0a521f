#pragma once

#include <string>

// A coin amount as the player reads it: decimal digits with a "," between every group of three
// counted from the right ("999", "1,000", "1,234,567"). Every screen that shows coins uses it.
class CoinText {
public:
    static std::string format(int amount);  // a debt keeps its "-" in front of the digits: "-1,000"
};
