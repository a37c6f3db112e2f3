// Interim: the HUD's calls with empty bodies, so that the board can create and call it before the HUD lands.
#include "space/flow/hud.h"

IUImediator* gHUD = nullptr;

CHUD::CHUD() = default;
CHUD::~CHUD() = default;
void CHUD::StartLevel() {}
void CHUD::Update() {}
void CHUD::Draw(unsigned, Kit::Graphics*) {}
void CHUD::DrawStatusTexts(Kit::Graphics*, const Vector2&, unsigned) {}
void CHUD::ShowWarning(const std::string&) {}
void CHUD::ShowBonusGain(const std::string&) {}
void CHUD::ShowTutorialMessage(const std::string&, SColor, float, float) {}
void CHUD::SetFullscreenFade(int) {}
void CHUD::ShowStarCombo(int, int) {}
void CHUD::ShowKillCombo(int, int) {}
void CHUD::ShowStarComboScore(int, int) {}
void CHUD::ShowKillComboScore(int, int) {}
void CHUD::UpdateProgressHint() {}
void CHUD::ShowRocketKill() {}
void CHUD::AddStatusText(const Vector2&, int, const char*) {}
