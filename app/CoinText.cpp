#include "app/CoinText.h"

std::string CoinText::format(int amount) {
    // Digits of the magnitude, taken in a wider type so that the smallest int has them too.
    const long long value = amount;
    const std::string digits = std::to_string(value < 0 ? -value : value);
    std::string text;
    text.reserve(digits.size() + digits.size() / 3 + 1);
    if (value < 0) text.push_back('-');
    // The first group holds what is left over from the groups of three.
    const std::size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i >= lead && (i - lead) % 3 == 0) text.push_back(',');
        text.push_back(digits[i]);
    }
    return text;
}
