#pragma once

#include "gfx/random_source.h"
#include "scene/scene.h"

namespace kopa {

// The play screen. (Minimal for now: background only.)
class GameScene : public Scene {
public:
    explicit GameScene(RandomSource& random);

    void SetLevel(int newLevel);
    void StartGame();
    int Update() override;
    int Command(int code);
    int FinalScore();
    int HitTest(int x, int y) override;
    void DrawBackground(Surface& surface, int x, int y) override;

    int level = 0;

private:
    RandomSource& random;
};

}  // namespace kopa
