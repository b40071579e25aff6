#include "web/web_game.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "game/game_controller.h"
#include "game/screen_progress.h"
#include "gfx/std_random.h"

namespace kopa {

WebGame::WebGame(int scale)
    : surface(scale),
      controller(std::make_unique<GameController>(random, ProgressPath)),
      rgba(static_cast<std::size_t>(surface.PixelWidth()) * Surface::VisibleHeight *
           surface.Scale()) {
    // As in the window: the controller's first track was laid out with the
    // generator unseeded, and that one is never played.
    StdRandom::SeedFromClock();
}

WebGame::~WebGame() = default;

void WebGame::WriteRecord(std::span<const unsigned char> bytes) {
    std::remove(ProgressPath);
    if (bytes.empty()) return;
    if (std::FILE* file = std::fopen(ProgressPath, "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

std::vector<unsigned char> WebGame::Record() const {
    std::vector<unsigned char> bytes;
    std::FILE* file = std::fopen(ProgressPath, "rb");
    if (file == nullptr) return bytes;
    unsigned char buffer[512];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);
    return bytes;
}

ProgressFile::LoadResult WebGame::Start(std::span<const unsigned char> stored) {
    WriteRecord(stored);
    surface.FillRect(0, 0, Surface::Width, Surface::Height, Rgb(0, 0, 0));
    const ProgressFile::LoadResult result = controller->LoadProgress();
    lastRecord = Record();
    controller->Render(surface);
    surface.TakeVisibleDirty();
    Repaint();
    return result;
}

int WebGame::Tick() {
    const ControllerMode before = controller->Mode();
    if (!controller->Tick()) {
        // As in the window: the picture waits for the next tick.
        dirtyAreas.clear();
        lastRecord = Record();
        return SaveFailed;
    }
    int flags = 0;
    if (before == ControllerMode::Playing && controller->Mode() == ControllerMode::GameEnded) {
        std::vector<unsigned char> now = Record();
        if (now != lastRecord) {
            lastRecord = std::move(now);
            flags |= Saved;
        }
    }
    controller->Render(surface);
    Show();
    if (!dirtyAreas.empty()) flags |= Drew;
    return flags;
}

void WebGame::Key(CommandCode code) {
    controller->KeyCommand(code);
}

void WebGame::Click(int x, int y) {
    controller->Click(x, y);
}

bool WebGame::AtRest() const {
    return controller->AtRest();
}

std::string WebGame::SaveError() const {
    return "brb.dat を保存できませんでした: " + controller->SaveFailure().error.message();
}

const unsigned char* WebGame::Rgba() const {
    return reinterpret_cast<const unsigned char*>(rgba.data());
}

namespace {

// 0xFFRRGGBB words to the bytes R, G, B, 255 in memory: red and blue change
// places. A plain loop over plain pointers, so that it is vectorised.
void ToRgba(const std::uint32_t* __restrict from, std::uint32_t* __restrict to, int count) {
    for (int i = 0; i < count; ++i) {
        const std::uint32_t word = from[i];
        to[i] = (word & 0xFF00FF00u) | ((word >> 16) & 0xFFu) | ((word & 0xFFu) << 16);
    }
}

}  // namespace

void WebGame::Show() {
    dirtyAreas = surface.TakeVisibleDirtyAreas();
    const int n = surface.Scale();
    const std::size_t width = static_cast<std::size_t>(surface.PixelWidth());
    for (const PixelSurface::Rect& area : dirtyAreas) {
        const std::size_t left = static_cast<std::size_t>(area.left * n);
        for (int y = area.top * n; y < area.bottom * n; ++y) {
            const std::size_t at = static_cast<std::size_t>(y) * width + left;
            ToRgba(surface.Pixels() + at, rgba.data() + at, (area.right - area.left) * n);
        }
    }
}

void WebGame::Repaint() {
    dirtyAreas.assign(1, {0, 0, Surface::Width, Surface::VisibleHeight});
    ToRgba(surface.Pixels(), rgba.data(), static_cast<int>(rgba.size()));
}

std::vector<unsigned char> WebGame::Export() {
    std::vector<unsigned char> bytes = Record();
    if (ProgressCodec::Decode(bytes.data(), bytes.size()).verdict == ProgressCodec::Verdict::Sound)
        return bytes;
    const ProgressCodec::Bytes fresh = ProgressCodec::Encode(
        ScreenProgress::Collect(controller->Title(), controller->Records()), random);
    return {fresh.begin(), fresh.end()};
}

ProgressCodec::Verdict WebGame::Import(std::span<const unsigned char> file) {
    const ProgressCodec::Verdict verdict = ProgressCodec::Decode(file.data(), file.size()).verdict;
    if (verdict != ProgressCodec::Verdict::Sound) return verdict;
    controller.reset();
    controller = std::make_unique<GameController>(random, ProgressPath);
    Start(file);
    return verdict;
}

}  // namespace kopa
