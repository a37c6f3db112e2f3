// The dialog numbers of the front-end menus the board and the tests look for.
#pragma once

namespace Menus {
constexpr int kLevelSelectId = 14;
constexpr int kMainMenuId = 17;
}  // namespace Menus
