// The data check of the second particle system's definitions.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace GameDataTest {

// Reads every particles2/*.lua of the current data folder as the game does, recording its reports; one line
// per problem: a report, an animation that animationExists refuses, fewer than two keys or no life, a spawn
// rate whose base is not above its spread, more than two sub-emitters, or a sub-emitter without its file.
std::vector<std::string> CheckParticle2Systems(const std::function<bool(const std::string&)>& animationExists);

}  // namespace GameDataTest
