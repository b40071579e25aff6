#include "play/game_scene.h"

namespace kopa {

GameScene::GameScene(RandomSource& randomSource) : random(randomSource) { StartGame(); }

void GameScene::SetLevel(int newLevel) {
    if (newLevel >= 0 && newLevel <= 4) level = newLevel;
}

void GameScene::StartGame() {}

int GameScene::Update() { return 0; }

int GameScene::Command(int) { return 0; }

int GameScene::FinalScore() { return 0; }

int GameScene::HitTest(int, int) { return 0; }

void GameScene::DrawBackground(Surface& surface, int, int) {
    surface.FillRect(0, 0, 550, 550, 0x00FFFF80);
}

}  // namespace kopa
