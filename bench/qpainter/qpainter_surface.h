#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRegion>
#include <QStaticText>
#include <QString>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "gfx/copy_area.h"
#include "gfx/surface.h"
#include "qpainter/cp932_codec.h"
#include "qpainter/font_set.h"

namespace kopa {

// The surface the game was once drawn on in its window, by Qt's painter: a
// 550 by 1600 RGB32 image, drawn without antialiasing and with the pixel
// rules of the Windows drawing calls the game was laid out for (see Surface
// for each call). The game no longer draws with it; it stays to make the
// scale-1 reference pictures the pixel surface is held to, and as the
// yardstick of the frame benchmark.
//
// At scale n (an integer device pixel ratio) the image holds 550n by 1600n
// pixels and carries that ratio; callers still use the 550 by 1600 logical
// coordinates. Fills cover whole n by n blocks, lines and outlines are n
// pixels wide, and text renders at n times its pixel size.
//
// Every drawing that touches the visible rows 0 to 549 grows a pending dirty
// rectangle (logical pixels), which the view takes after each render to have
// only that part of the window painted anew. A block copy counts only the
// rows it actually changed.
class QPainterSurface : public Surface {
  public:
    explicit QPainterSurface(int scale = 1);
    ~QPainterSurface() override;
    QPainterSurface(const QPainterSurface&) = delete;
    QPainterSurface& operator=(const QPainterSurface&) = delete;

    void FillRect(int left, int top, int right, int bottom, Colour colour) override;
    void Triangle(Point a, Point b, Point c, Colour fill, Colour outline) override;
    void Ellipse(int left, int top, int right, int bottom, Colour fill, Colour outline) override;
    void Line(int x0, int y0, int x1, int y1, Colour colour) override;
    void TextOut(int x, int y, std::string_view text, Colour textColour,
                 Colour background) override;
    void DrawText(int left, int top, int right, int bottom, std::string_view text, TextAlign align,
                  Colour textColour, Colour background, FontId font = FontId::Default) override;
    int TextWidth(std::string_view text, FontId font = FontId::Default) override;
    void BlockCopy(int srcX, int srcY, int width, int height, int dstX, int dstY) override;

    // For reading: drawing into the image other than through the calls
    // above goes unseen by the dirty area and by BlockCopy. Each call hands
    // over the image with the surface's own painter closed; the next drawing
    // call opens it again.
    QImage& Image() {
        EndPainting();
        return image;
    }
    const QImage& Image() const {
        EndPainting();
        return image;
    }
    int Scale() const { return scale; }

    // The part of rows 0 to 549 drawn since the last call, in logical pixels
    // (empty when nothing was drawn there), and starts a new one.
    QRect TakeVisibleDirty();
    // What a paint of the window does: draws `area` (logical pixels) of the
    // visible rows at the same place on the painter's device, the image's own
    // pixels one to one, nothing smoothed. Nothing outside the visible rows.
    void CopyVisibleTo(QPainter& target, const QRect& area) const;

    static QColor ToQColor(Colour colour);

  private:
    void MarkDirty(const QRect& area);
    // The painter stays open from one drawing call to the next, since opening
    // it costs more than most of the calls themselves; it is closed before
    // anything reads or writes the image's bits directly.
    //
    // The painter, open, unclipped and untransformed: ready for fills.
    QPainter& PlainPainter();
    // The painter for outlines and lines, open and unclipped, with a pen 1
    // pixel wide at scale 1, n at scale n. At scale n the painter is also
    // moved by half a logical pixel, so that strokes land on whole logical
    // pixels.
    QPainter& StrokePainter(Colour colour);
    QPainter& OpenPainter();
    void SetShifted(bool shifted);
    void SetClip(const QRect& clip);  // a null rectangle for none
    void SetBrush(Colour colour);
    void EndPainting() const;
    // A text as drawn in one font: decoded, measured and laid out once.
    struct TextLayout {
        QStaticText text;
        int advance = 0;
        QRect ink;  // the glyphs' extent, relative to the baseline origin
    };
    const TextLayout& Layout(std::string_view bytes, FontId font);
    // Draws under the clip, or unclipped for a null rectangle.
    void PaintText(int x, int y, const TextLayout& layout, FontId font, Colour textColour,
                   Colour background, const QRect& clip);

    struct BytesHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept {
            return std::hash<std::string_view>{}(s);
        }
    };
    using LayoutCache = std::unordered_map<std::string, TextLayout, BytesHash, std::equal_to<>>;
    static constexpr std::size_t LayoutCacheLimit = 512;

    int scale;
    QImage image;
    FontSet fonts;
    Cp932Codec codec;
    LayoutCache layouts[2];  // by FontId
    QRect visibleDirty;
    // The last block copy and everything drawn anywhere since it (a few
    // rectangles; beyond the limit their bounding rectangle).
    static constexpr int DrawnRectLimit = 32;
    CopyArea lastCopy;  // after clipping
    QRegion drawnSinceCopy;

    // What the open painter has been given, so that a call changes only what
    // differs. A freshly opened painter is unclipped and untransformed, with
    // its pen, brush and font still to be set.
    enum class PenUse { Unset, Stroke, Text };
    struct PainterState {
        bool shifted = false;
        bool clipped = false;
        QRect clip;
        PenUse pen = PenUse::Unset;
        Colour penColour = 0;
        bool brushSet = false;
        Colour brushColour = 0;
        int font = -1;  // by FontId, as the layouts
    };
    // Declared after the image, so that it is closed before the image goes.
    mutable QPainter painter;
    PainterState held;
};

}  // namespace kopa
