#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/surface.h"

namespace kopa::test {

// A surface that writes every call down as one line of text, so a test can
// check what was drawn, in which order and with which colours.
// Text widths are 8 pixels a byte.
class RecordingSurface : public Surface {
  public:
    std::vector<std::string> calls;

    void Clear() { calls.clear(); }
    // Only the start of a line is compared, so "fill 170 300" finds that box in whatever size and
    // colour. An empty prefix matches once there is one call.
    bool Drew(std::string_view prefix) const {
        for (const auto& c : calls)
            if (c.rfind(prefix, 0) == 0) return true;
        return false;
    }

    void FillRect(int l, int t, int r, int b, Colour c) override {
        Add("fill %d %d %d %d %06X", l, t, r, b, c);
    }
    void Triangle(Point a, Point b, Point c, Colour fill, Colour outline) override {
        Add("triangle %d %d %d %d %d %d %06X %06X", a.x, a.y, b.x, b.y, c.x, c.y, fill, outline);
    }
    void Ellipse(int l, int t, int r, int b, Colour fill, Colour outline) override {
        Add("ellipse %d %d %d %d %06X %06X", l, t, r, b, fill, outline);
    }
    void Line(int x0, int y0, int x1, int y1, Colour c) override {
        Add("line %d %d %d %d %06X", x0, y0, x1, y1, c);
    }
    void TextOut(int x, int y, std::string_view text, Colour fg, Colour bg) override {
        Add("textout %d %d %06X %06X ", x, y, fg, bg);
        // Appended after formatting, since a string_view need not end in a null and the buffer
        // would cut long text.
        calls.back() += std::string(text);
    }
    void DrawText(int l, int t, int r, int b, std::string_view text, TextAlign align, Colour fg,
                  Colour bg, FontId font) override {
        Add("drawtext %d %d %d %d %d %06X %06X %d ", l, t, r, b, static_cast<int>(align), fg, bg,
            static_cast<int>(font));
        calls.back() += std::string(text);
    }
    int TextWidth(std::string_view text, FontId) override {
        return static_cast<int>(text.size()) * 8;
    }
    void BlockCopy(int sx, int sy, int w, int h, int dx, int dy) override {
        Add("copy %d %d %d %d %d %d", sx, sy, w, h, dx, dy);
    }

  private:
    template <typename... Args>
    void Add(const char* format, Args... args) {
        // Holds the numbers only; snprintf cuts a line at 159 characters.
        char buffer[160];
        std::snprintf(buffer, sizeof buffer, format, args...);
        calls.emplace_back(buffer);
    }
};

// The calls one render of a scene or component at (x, y) makes.
template <class Drawn>
std::vector<std::string> RenderCalls(Drawn& drawn, int x = 0, int y = 0) {
    RecordingSurface surface;
    drawn.Render(surface, x, y);
    return surface.calls;
}

// The calls a copy of a component makes when drawn whole at (x, y), valid or
// not: what a render that repaints that component alone makes. A test that
// holds a render to them says which part is drawn again, not how it looks.
template <class Drawn>
std::vector<std::string> DrawCalls(Drawn drawn, int x, int y) {
    RecordingSurface surface;
    drawn.Draw(surface, x, y);
    return surface.calls;
}
template <class Drawn>
std::vector<std::string> DrawCalls(const Drawn& drawn, Point at) {
    return DrawCalls(drawn, at.x, at.y);
}

}  // namespace kopa::test
