#include "web/web_game.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "game/game_controller.h"
#include "game/screen_progress.h"
#include "gfx/std_random.h"

namespace kopa {

WebGame::WebGame(int scale)
    : surface(scale, PixelOrder::Rgba),
      controller(std::make_unique<GameController>(random, ProgressPath)) {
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

int WebGame::Ticks(int count) {
    int flags = 0;
    for (ran = 0; ran < count;) {
        const ControllerMode before = controller->Mode();
        ++ran;
        if (!controller->Tick()) {
            // As in the window: the picture waits for the next tick.
            lastRecord = Record();
            flags |= SaveFailed;
            break;
        }
        if (before == ControllerMode::Playing && controller->Mode() == ControllerMode::GameEnded) {
            std::vector<unsigned char> now = Record();
            if (now != lastRecord) {
                lastRecord = std::move(now);
                flags |= Saved;
            }
        }
        controller->Render(surface);
        if (controller->AtRest()) break;
    }
    ShowStoredWhenAtRest();
    Show();
    if (!dirtyAreas.empty()) flags |= Drew;
    return flags;
}

void WebGame::Rescale(int scale) {
    PixelSurface fresh(scale, PixelOrder::Rgba);
    if (fresh.Scale() == surface.Scale()) return;
    surface = std::move(fresh);
    controller->RenderAnew(surface);
    surface.TakeVisibleDirty();
    Repaint();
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
    // The system's own words are English; the page speaks Japanese only.
    return "このゲームの進行状況 (brb.dat) を保存できませんでした。";
}

const unsigned char* WebGame::Rgba() const {
    // The visible rows lead the surface's buffer, and its words are already
    // a canvas's bytes: the page shows them as they are.
    return reinterpret_cast<const unsigned char*>(surface.Pixels());
}

void WebGame::Show() {
    dirtyAreas = surface.TakeVisibleDirtyAreas();
}

void WebGame::Repaint() {
    dirtyAreas.assign(1, {0, 0, Surface::Width, Surface::VisibleHeight});
}

std::vector<unsigned char> WebGame::Export() {
    std::vector<unsigned char> bytes = Record();
    if (ProgressCodec::Decode(bytes.data(), bytes.size()).verdict == ProgressCodec::Verdict::Sound)
        return bytes;
    const ProgressCodec::Bytes fresh = ProgressCodec::Encode(
        ScreenProgress::Collect(controller->Title(), controller->Records()), random);
    return {fresh.begin(), fresh.end()};
}

namespace {

// Whether `ours` holds at least what `other` holds: as many levels cleared
// and, for every level, a best score at least as good.
bool Covers(const ProgressCodec::Values& ours, const ProgressCodec::Values& other) {
    const ProgressCodec::Values merged = ProgressFile::Merge(ours, other);
    return merged.record.clearedLevels == ours.record.clearedLevels &&
           std::equal(std::begin(merged.best), std::end(merged.best), std::begin(ours.best));
}

ProgressCodec::Decoded DecodeBytes(std::span<const unsigned char> bytes) {
    return ProgressCodec::Decode(bytes.data(), bytes.size());
}

}  // namespace

bool WebGame::TakeStored(std::span<const unsigned char> stored) {
    const ProgressCodec::Decoded theirs = DecodeBytes(stored);
    if (theirs.verdict != ProgressCodec::Verdict::Sound) return false;
    const std::vector<unsigned char> record = Record();
    const ProgressCodec::Decoded ours = DecodeBytes(record);
    if (ours.verdict != ProgressCodec::Verdict::Sound || Covers(theirs.values, ours.values)) {
        // Theirs holds all that ours does: it becomes brb.dat byte for byte,
        // with whatever it keeps after the record.
        if (std::equal(stored.begin(), stored.end(), record.begin(), record.end())) return false;
        WriteRecord(stored);
    } else if (Covers(ours.values, theirs.values)) {
        return false;
    } else {
        // Each holds something the other does not: the save merges them.
        // Its filler comes from the clock's generator, so that a test's
        // scripted draws stay the track's.
        StdRandom filler;
        if (!ProgressFile::Save(theirs.values, filler, ProgressPath).ok()) return false;
    }
    lastRecord = Record();
    storedPending = true;
    if (controller->AtRest()) {
        ShowStoredWhenAtRest();
        Show();
    }
    return true;
}

void WebGame::ShowStoredWhenAtRest() {
    if (!storedPending || !controller->AtRest()) return;
    storedPending = false;
    controller->LoadProgress();
    // The records screen draws its scores with its background: all anew.
    controller->RenderAnew(surface);
}

WebGame::FileCheck WebGame::Check(std::span<const unsigned char> file) const {
    const ProgressCodec::Decoded picked = DecodeBytes(file);
    if (picked.verdict == ProgressCodec::Verdict::Short) return FileCheck::Short;
    if (picked.verdict != ProgressCodec::Verdict::Sound) return FileCheck::Damaged;
    const std::vector<unsigned char> record = Record();
    const ProgressCodec::Decoded held = DecodeBytes(record);
    if (held.verdict == ProgressCodec::Verdict::Sound && !Covers(picked.values, held.values))
        return FileCheck::Lower;
    return FileCheck::Sound;
}

ProgressCodec::Verdict WebGame::Import(std::span<const unsigned char> file) {
    const ProgressCodec::Verdict verdict = ProgressCodec::Decode(file.data(), file.size()).verdict;
    if (verdict != ProgressCodec::Verdict::Sound) return verdict;
    controller.reset();
    controller = std::make_unique<GameController>(random, ProgressPath);
    storedPending = false;
    Start(file);
    return verdict;
}

}  // namespace kopa
