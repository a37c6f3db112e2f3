// String constants that Lua 5.1's string hash cannot tell apart, for texts whose parse alone takes seconds.
#pragma once

#include <string>

namespace KitTest {

// `count` Lua string constants of 64 bytes, each quoted and followed by a comma. Lua 5.1 hashes a string of
// 64 bytes by every third byte from its end (bytes 3, 6, ..., 63 from 0); these differ only in the others, so
// that each new one is compared with every one before it, in the state's string table and in a function's
// constants alike: 100,000 of them (6.8 MB) take half a minute to parse.
inline std::string CollidingStringConstants(int count)
{
    std::string text;
    text.reserve(static_cast<size_t>(count) * 67);
    for (int i = 0; i < count; ++i) {
        std::string constant(64, '_');
        int rest = i;
        for (size_t at = 1; at < constant.size() && rest != 0; ++at) {
            if (at % 3 == 0)
                continue;
            constant[at] = static_cast<char>('a' + rest % 26);
            rest /= 26;
        }
        text += '"' + constant + "\",";
    }
    return text;
}

}  // namespace KitTest
