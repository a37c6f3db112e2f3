// Inline colour codes of drawn text: "^RRGGBB^" sets a colour, "^oldclr^" restores, "^^" is a caret.
#pragma once

#include <cstdint>
#include <string>

namespace Kit {

// Length of a colour code, the caret included: a caret, six characters and a closing character.
constexpr int32_t kColorCodeLength = 8;

// The colour value of the code whose caret is at text[pos] (at least kColorCodeLength characters
// must follow from pos): oldColor for "oldclr", 0 for any other word starting with 'o', else the
// six hexadecimal digits, a character that is not a digit counting as 0.
int32_t ColorCodeValue(const std::string& text, size_t pos, int32_t oldColor);

}  // namespace Kit
