#include "qpainter/qpainter_surface.h"

#include <QPainter>
#include <QPen>
#include <QPointF>
#include <algorithm>
#include <cstdlib>

namespace kopa {

namespace {

const QRect VisibleArea(0, 0, Surface::Width, Surface::VisibleHeight);

QRect FromEdges(int left, int top, int right, int bottom) {
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

}  // namespace

QPainterSurface::QPainterSurface(int pixelScale)
    : scale(std::max(pixelScale, 1)),
      image(Width * this->scale, Height * this->scale, QImage::Format_RGB32),
      visibleDirty(VisibleArea) {
    image.setDevicePixelRatio(this->scale);
    image.fill(Qt::black);
}

QPainterSurface::~QPainterSurface() {
    EndPainting();
}

QColor QPainterSurface::ToQColor(Colour colour) {
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

void QPainterSurface::MarkDirty(const QRect& area) {
    const QRect visible = area & VisibleArea;
    if (!visible.isEmpty()) visibleDirty |= visible;
    // A pixel of margin all round: strokes at scale n and glyphs may reach a
    // little past the rectangle their call names.
    drawnSinceCopy += area.adjusted(-1, -1, 1, 1);
    if (drawnSinceCopy.rectCount() > DrawnRectLimit) drawnSinceCopy = drawnSinceCopy.boundingRect();
}

QRect QPainterSurface::TakeVisibleDirty() {
    const QRect dirty = visibleDirty;
    visibleDirty = QRect();
    return dirty;
}

void QPainterSurface::CopyVisibleTo(QPainter& target, const QRect& area) const {
    const QRect copied = area & VisibleArea;
    if (copied.isEmpty()) return;
    // The source rectangle is in the image's own, physical pixels.
    const QRect source(copied.x() * scale, copied.y() * scale, copied.width() * scale,
                       copied.height() * scale);
    target.drawImage(copied, Image(), source);
}

QPainter& QPainterSurface::OpenPainter() {
    if (!painter.isActive()) {
        painter.begin(&image);
        held = PainterState();
    }
    return painter;
}

void QPainterSurface::EndPainting() const {
    if (painter.isActive()) painter.end();
}

void QPainterSurface::SetShifted(bool shifted) {
    if (held.shifted == shifted) return;
    if (shifted)
        painter.translate(0.5, 0.5);
    else
        painter.resetTransform();
    held.shifted = shifted;
}

void QPainterSurface::SetClip(const QRect& clip) {
    if (clip.isNull()) {
        if (held.clipped) painter.setClipping(false);
        held.clipped = false;
        return;
    }
    if (held.clipped && held.clip == clip) return;
    // Set untransformed, so that it stays where it is named.
    SetShifted(false);
    painter.setClipRect(clip);
    held.clipped = true;
    held.clip = clip;
}

void QPainterSurface::SetBrush(Colour colour) {
    if (held.brushSet && held.brushColour == colour) return;
    painter.setBrush(ToQColor(colour));
    held.brushSet = true;
    held.brushColour = colour;
}

QPainter& QPainterSurface::PlainPainter() {
    OpenPainter();
    SetShifted(false);
    SetClip(QRect());
    return painter;
}

QPainter& QPainterSurface::StrokePainter(Colour colour) {
    OpenPainter();
    SetClip(QRect());
    SetShifted(scale != 1);
    if (held.pen != PenUse::Stroke || held.penColour != colour) {
        painter.setPen(
            QPen(ToQColor(colour), scale == 1 ? 0 : 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        held.pen = PenUse::Stroke;
        held.penColour = colour;
    }
    return painter;
}

void QPainterSurface::FillRect(int left, int top, int right, int bottom, Colour colour) {
    if (right <= left || bottom <= top) return;
    const QRect area = FromEdges(left, top, right, bottom);
    PlainPainter().fillRect(area, ToQColor(colour));
    MarkDirty(area);
}

void QPainterSurface::Triangle(Point a, Point b, Point c, Colour fill, Colour outline) {
    const QPoint points[3] = {{a.x, a.y}, {b.x, b.y}, {c.x, c.y}};
    QPainter& stroke = StrokePainter(outline);
    SetBrush(fill);
    stroke.drawPolygon(points, 3, Qt::OddEvenFill);
    // Each edge starts on a corner, so every corner belongs to the outline;
    // Qt leaves out a corner that is the far end of both of its edges.
    if (scale == 1) stroke.drawPoints(points, 3);
    const int left = std::min({a.x, b.x, c.x});
    const int top = std::min({a.y, b.y, c.y});
    const int right = std::max({a.x, b.x, c.x});
    const int bottom = std::max({a.y, b.y, c.y});
    MarkDirty(QRect(QPoint(left, top), QPoint(right, bottom)));
}

void QPainterSurface::Ellipse(int left, int top, int right, int bottom, Colour fill,
                              Colour outline) {
    if (right <= left || bottom <= top) return;
    QPainter& stroke = StrokePainter(outline);
    SetBrush(fill);
    // The outline lies inside the box, right and bottom edges excluded.
    if (scale == 1)
        stroke.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
    else
        stroke.drawEllipse(QRectF(left, top, right - left - 1, bottom - top - 1));
    MarkDirty(FromEdges(left, top, right, bottom));
}

void QPainterSurface::Line(int x0, int y0, int x1, int y1, Colour colour) {
    const int dx = x1 - x0;
    const int dy = y1 - y0;
    const int major = std::max(std::abs(dx), std::abs(dy));
    if (major == 0) return;  // the end point is left out, so nothing is left
    // One step along the line, the major axis advancing by one pixel.
    const QPointF step(static_cast<double>(dx) / major, static_cast<double>(dy) / major);
    const QPointF from(x0, y0);
    const QPointF to(x1, y1);

    QPainter& stroke = StrokePainter(colour);
    if (scale == 1) {
        // Qt leaves out the end with the larger coordinate; when the line runs
        // towards smaller coordinates, move it back by one step so that it is
        // the end point again that is left out.
        const bool backwards = std::abs(dx) >= std::abs(dy) ? dx < 0 : dy < 0;
        if (backwards)
            stroke.drawLine(QLineF(from - step, to - step));
        else
            stroke.drawLine(from, to);
    } else {
        // A flat-capped stroke over pixel centres, half a step back at both
        // ends, covers the start pixel whole and stops just before the end.
        stroke.drawLine(QLineF(from - step / 2, to - step / 2));
    }
    MarkDirty(QRect(QPoint(std::min(x0, x1), std::min(y0, y1)),
                    QPoint(std::max(x0, x1), std::max(y0, y1))));
}

const QPainterSurface::TextLayout& QPainterSurface::Layout(std::string_view bytes, FontId font) {
    LayoutCache& cache = layouts[font == FontId::Title ? 1 : 0];
    auto found = cache.find(bytes);
    if (found != cache.end()) return found->second;
    if (cache.size() >= LayoutCacheLimit) cache.clear();
    const QString& decoded = codec.Decode(bytes);
    const QFontMetrics& metrics = fonts.Metrics(font);
    TextLayout layout;
    layout.advance = metrics.horizontalAdvance(decoded);
    layout.ink = metrics.boundingRect(decoded);
    layout.text.setText(decoded);
    layout.text.setTextFormat(Qt::PlainText);
    layout.text.setPerformanceHint(QStaticText::AggressiveCaching);
    layout.text.prepare(QTransform::fromScale(scale, scale), fonts.Font(font));
    return cache.emplace(std::string(bytes), std::move(layout)).first->second;
}

void QPainterSurface::PaintText(int x, int y, const TextLayout& layout, FontId font,
                                Colour textColour, Colour background, const QRect& clip) {
    const QFontMetrics& metrics = fonts.Metrics(font);
    const QRect cell(x, y, layout.advance, metrics.height());
    OpenPainter();
    SetShifted(false);
    SetClip(clip);
    painter.fillRect(cell, ToQColor(background));
    // The painter's font must be the one the text was laid out in, or the
    // text is laid out anew.
    const int fontIndex = font == FontId::Title ? 1 : 0;
    if (held.font != fontIndex) {
        painter.setFont(fonts.Font(font));
        held.font = fontIndex;
    }
    if (held.pen != PenUse::Text || held.penColour != textColour) {
        painter.setPen(ToQColor(textColour));
        held.pen = PenUse::Text;
        held.penColour = textColour;
    }
    const QPoint origin(x, y + metrics.ascent());
    painter.drawStaticText(QPoint(x, y), layout.text);  // placed by its top-left corner

    // Glyphs may reach a little past their cell.
    const QRect touched = cell | layout.ink.translated(origin);
    MarkDirty(clip.isNull() ? touched : touched & clip);
}

void QPainterSurface::TextOut(int x, int y, std::string_view text, Colour textColour,
                              Colour background) {
    if (text.empty()) return;
    const TextLayout& layout = Layout(text, FontId::Default);
    PaintText(x, y, layout, FontId::Default, textColour, background, QRect());
}

void QPainterSurface::DrawText(int left, int top, int right, int bottom, std::string_view text,
                               TextAlign align, Colour textColour, Colour background, FontId font) {
    if (text.empty() || right <= left || bottom <= top) return;
    const TextLayout& layout = Layout(text, font);
    const QFontMetrics& metrics = fonts.Metrics(font);
    const int width = right - left;
    int x = left;
    if (align == TextAlign::Centre) x = left + (width - layout.advance) / 2;
    if (align == TextAlign::Right) x = right - layout.advance;
    const int y = top + (bottom - top - metrics.height()) / 2;

    const QRect box = FromEdges(left, top, right, bottom);
    PaintText(x, y, layout, font, textColour, background, box);
}

int QPainterSurface::TextWidth(std::string_view text, FontId font) {
    if (text.empty()) return 0;
    return Layout(text, font).advance;
}

void QPainterSurface::BlockCopy(int srcX, int srcY, int width, int height, int dstX, int dstY) {
    CopyArea copy{srcX, srcY, width, height, dstX, dstY};
    if (!copy.Clip(Width, Height)) return;

    // Rows that already hold what they would receive are left alone, so that
    // a copy that changes nothing (the board's viewport while the piece
    // stands still) leaves nothing to show anew. When the last copy was this
    // same one, between areas that do not overlap, only the rows drawn on
    // since, in either area, can differ; the others are not even compared.
    const QRect source(copy.srcX, copy.srcY, copy.width, copy.height);
    const QRect target(copy.dstX, copy.dstY, copy.width, copy.height);
    int checkFrom = 0;
    int checkTo = copy.height;  // rows of the copy, logical, the end excluded
    if (copy == lastCopy && !source.intersects(target)) {
        checkFrom = copy.height;
        checkTo = 0;
        const QRect inSource = (drawnSinceCopy & source).boundingRect();
        if (!inSource.isEmpty()) {
            checkFrom = std::min(checkFrom, inSource.top() - copy.srcY);
            checkTo = std::max(checkTo, inSource.bottom() + 1 - copy.srcY);
        }
        const QRect inTarget = (drawnSinceCopy & target).boundingRect();
        if (!inTarget.isEmpty()) {
            checkFrom = std::min(checkFrom, inTarget.top() - copy.dstY);
            checkTo = std::max(checkTo, inTarget.bottom() + 1 - copy.dstY);
        }
    }

    // The rows are read and written directly, with no painter open.
    EndPainting();
    const CopyArea::Changed changed = copy.CopyRows(
        reinterpret_cast<std::uint32_t*>(image.bits()),
        static_cast<std::size_t>(image.bytesPerLine()) / 4, scale, checkFrom, checkTo);
    if (changed.last >= changed.first)
        MarkDirty(QRect(copy.dstX, changed.first, copy.width, changed.last - changed.first + 1));
    // Now the target holds the source, row for row.
    lastCopy = copy;
    drawnSinceCopy = QRegion();
}

}  // namespace kopa
