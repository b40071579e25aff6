// The Linux build's side of the Wine tests' pictures at a quarter step: each
// recorded state (reference_states.h) played on the pixel surface at that
// step, as the Windows program's test seam plays it, its visible rows
// written as STATE.ppm (binary PPM) in FOLDER. With --list it prints the
// table's state names instead, one a line, for the Wine tests to go through.
//
//   state_picture FOLDER QUARTERS STATE...
//   state_picture --list
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gfx/surface.h"
#include "pixels/pixel_surface.h"
#include "pixels/reference_states.h"

namespace {

bool Write(const std::filesystem::path& file, const kopa::PixelSurface& surface) {
    const int width = surface.PixelWidth();
    const int height = surface.Device(kopa::Surface::VisibleHeight);
    std::vector<unsigned char> rgb;
    rgb.reserve(static_cast<std::size_t>(width) * height * 3);
    for (int i = 0; i < width * height; ++i) {
        const std::uint32_t pixel = surface.Pixels()[i];
        rgb.push_back(static_cast<unsigned char>(pixel >> 16));
        rgb.push_back(static_cast<unsigned char>(pixel >> 8));
        rgb.push_back(static_cast<unsigned char>(pixel));
    }
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr) return false;
    std::fprintf(out, "P6\n%d %d\n255\n", width, height);
    const bool written = std::fwrite(rgb.data(), 1, rgb.size(), out) == rgb.size();
    return std::fclose(out) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--list") {
        for (const kopa::test::ReferenceState& each : kopa::test::ReferenceStates)
            std::printf("%s\n", each.name);
        return 0;
    }
    if (argc < 4) {
        std::fprintf(stderr, "usage: state_picture FOLDER QUARTERS STATE... | --list\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const int quarters = std::atoi(argv[2]);
    for (int i = 3; i < argc; ++i) {
        const std::string name = argv[i];
        const kopa::test::ReferenceState* state = nullptr;
        for (const kopa::test::ReferenceState& each : kopa::test::ReferenceStates)
            if (name == each.name) state = &each;
        if (state == nullptr) {
            std::fprintf(stderr, "no such state: %s\n", name.c_str());
            return 2;
        }
        // A fresh folder a state, for the progress file it starts with.
        const std::filesystem::path home = folder / (name + ".home");
        std::filesystem::create_directories(home);
        kopa::PixelSurface surface(quarters);
        kopa::test::ReferenceGame game(surface, home, state->cleared, state->best);
        state->play(game);
        if (!Write(folder / (name + ".ppm"), surface)) {
            std::fprintf(stderr, "cannot write %s.ppm\n", name.c_str());
            return 1;
        }
    }
    return 0;
}
