// The splash images shown one after another at start-up, each fading in, holding and fading out.
#pragma once

#include <memory>
#include <string>

namespace Kit {
class Image;
}

namespace LogoSequence {

// Reads "logo_sequence.lua" (a global list LogoSequence of {Src=image, Timing={in, hold, out}} in updates of
// 10 ms) and loads each image. Nothing when the file is missing or does not run. Replaces any earlier list.
void Load();
// Advances the first entry by one update; an entry whose three times are spent is removed. True while entries
// remain.
bool Update();
// The first entry's image and alpha (1 to 255); 0 and null when the list is empty.
void GetCurrent(int& alpha, Kit::Image*& image);
bool IsDone();
// Releases every image and empties the list.
void Skip();

}  // namespace LogoSequence
