/*
 * Draws a logo pixel by pixel in memory and returns it as the bytes of a complete BMP file.
 * drawLogoBmp works out the layout from the width of the trade name, paints badge, initials, name
 * and underline on a white Canvas, and has the canvas serialise itself last. Later shapes
 * overwrite earlier ones, so the order of the drawing calls matters. Every shape ends in
 * Canvas::set, which drops pixels outside the picture.
 */
#include "logo.h"

#include <array>
#include <cstring>

namespace korva::erp::detail {
namespace {

// The size of a letter before scaling; text() and textWidth() add one empty column between
// letters.
constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;

// 5x7 capitals, one byte per row, leftmost pixel in bit 4.
constexpr std::array<std::array<std::uint8_t, kGlyphHeight>, 26> kGlyphs{{
    {0b01110, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001},  // A
    {0b11110, 0b10001, 0b10001, 0b11110, 0b10001, 0b10001, 0b11110},  // B
    {0b01110, 0b10001, 0b10000, 0b10000, 0b10000, 0b10001, 0b01110},  // C
    {0b11110, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b11110},  // D
    {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b11111},  // E
    {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b10000},  // F
    {0b01110, 0b10001, 0b10000, 0b10111, 0b10001, 0b10001, 0b01111},  // G
    {0b10001, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001},  // H
    {0b01110, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110},  // I
    {0b00111, 0b00010, 0b00010, 0b00010, 0b00010, 0b10010, 0b01100},  // J
    {0b10001, 0b10010, 0b10100, 0b11000, 0b10100, 0b10010, 0b10001},  // K
    {0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b11111},  // L
    {0b10001, 0b11011, 0b10101, 0b10101, 0b10001, 0b10001, 0b10001},  // M
    {0b10001, 0b10001, 0b11001, 0b10101, 0b10011, 0b10001, 0b10001},  // N
    {0b01110, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110},  // O
    {0b11110, 0b10001, 0b10001, 0b11110, 0b10000, 0b10000, 0b10000},  // P
    {0b01110, 0b10001, 0b10001, 0b10001, 0b10101, 0b10010, 0b01101},  // Q
    {0b11110, 0b10001, 0b10001, 0b11110, 0b10100, 0b10010, 0b10001},  // R
    {0b01111, 0b10000, 0b10000, 0b01110, 0b00001, 0b00001, 0b11110},  // S
    {0b11111, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100},  // T
    {0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110},  // U
    {0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01010, 0b00100},  // V
    {0b10001, 0b10001, 0b10001, 0b10101, 0b10101, 0b10101, 0b01010},  // W
    {0b10001, 0b10001, 0b01010, 0b00100, 0b01010, 0b10001, 0b10001},  // X
    {0b10001, 0b10001, 0b01010, 0b00100, 0b00100, 0b00100, 0b00100},  // Y
    {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b10000, 0b11111},  // Z
}};

// A picture with its origin at the top left and y growing downwards; only toBmp() turns the rows
// over for the file.
class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height), pixels_(std::size_t(width * height), kWhite) {}

    void set(int x, int y, Rgb c) {
        // Clipping happens here alone, so the shapes may run over an edge without checks of their
        // own.
        if (x >= 0 && y >= 0 && x < width_ && y < height_) pixels_[std::size_t(y * width_ + x)] = c;
    }
    // Covers x0 to x0 + w - 1 and y0 to y0 + h - 1; a width or height of zero paints nothing.
    void fillRect(int x0, int y0, int w, int h, Rgb c) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) set(x, y, c);
    }
    // Both radii are inclusive, and an inner radius of 0 gives a full disc.
    void fillRing(int cx, int cy, int inner, int outer, Rgb c) {
        for (int y = cy - outer; y <= cy + outer; ++y)
            for (int x = cx - outer; x <= cx + outer; ++x) {
                // Comparing squared distances avoids a square root and keeps the test in whole
                // numbers.
                int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                if (d2 <= outer * outer && d2 >= inner * inner) set(x, y, c);
            }
    }
    // Text at a scale; returns its width in pixels.
    static int textWidth(std::string_view text, int scale) {
        // Each letter takes six columns, less the gap after the last one: five letters at scale 3
        // are 5 * 6 * 3 - 3 = 87 pixels wide.
        return text.empty() ? 0 : int(text.size()) * (kGlyphWidth + 1) * scale - scale;
    }
    // x and y are the top left corner of the first letter.
    void text(int x, int y, std::string_view s, int scale, Rgb c) {
        for (char ch : s) {
            if (ch >= 'A' && ch <= 'Z') {
                const auto& glyph = kGlyphs[std::size_t(ch - 'A')];
                // The mask starts at bit 4 for the leftmost column and reaches bit 0 at column 4;
                // each set bit becomes a square of scale by scale pixels.
                for (int row = 0; row < kGlyphHeight; ++row)
                    for (int col = 0; col < kGlyphWidth; ++col)
                        if (glyph[std::size_t(row)] & (0b10000 >> col))
                            fillRect(x + col * scale, y + row * scale, scale, scale, c);
            }
            // Advances for undrawn characters too, which is what makes a blank a gap and keeps the
            // result in step with textWidth(), which counts every byte.
            x += (kGlyphWidth + 1) * scale;
        }
    }

    std::vector<std::uint8_t> toBmp() const {
        // BMP rows are padded to a multiple of four bytes: 207 pixels need 621 bytes and take 624.
        const std::uint32_t rowSize = (std::uint32_t(width_) * 3 + 3) & ~3u;
        const std::uint32_t imageSize = rowSize * std::uint32_t(height_);
        // 14 bytes of file header and 40 of info header come before the pixels.
        const std::uint32_t fileSize = 54 + imageSize;
        // Zero filling also supplies the row padding and the header fields not set below, among
        // them compression, where 0 means none.
        std::vector<std::uint8_t> out(fileSize, 0);
        // BMP numbers are little-endian; writing them byte by byte gives the same file on any
        // machine.
        auto put16 = [&](std::size_t at, std::uint16_t v) {
            out[at] = std::uint8_t(v);
            out[at + 1] = std::uint8_t(v >> 8);
        };
        auto put32 = [&](std::size_t at, std::uint32_t v) {
            for (int i = 0; i < 4; ++i) out[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
        };
        out[0] = 'B';
        out[1] = 'M';
        put32(2, fileSize);
        put32(10, 54);  // pixel data offset
        put32(14, 40);  // BITMAPINFOHEADER
        put32(18, std::uint32_t(width_));
        put32(22, std::uint32_t(height_));  // positive: rows stored bottom-up
        put16(26, 1);                       // planes
        put16(28, 24);                      // bits per pixel
        put32(34, imageSize);
        put32(38, 2835);  // 72 dpi
        put32(42, 2835);
        for (int y = 0; y < height_; ++y) {
            // The picture's last row comes first in the file: with a height of 96, y = 95 lands at
            // offset 54 and y = 0 is 95 rows further on.
            std::size_t row = 54 + std::size_t(height_ - 1 - y) * rowSize;
            for (int x = 0; x < width_; ++x) {
                const Rgb& p = pixels_[std::size_t(y * width_ + x)];
                // BMP stores each pixel as blue, green, red.
                out[row + std::size_t(x) * 3] = p.b;
                out[row + std::size_t(x) * 3 + 1] = p.g;
                out[row + std::size_t(x) * 3 + 2] = p.r;
            }
        }
        return out;
    }

private:
    static constexpr Rgb kWhite{255, 255, 255};
    int width_, height_;
    // Row by row from the top; pixel (x, y) is at y * width_ + x.
    std::vector<Rgb> pixels_;
};

}  // namespace

std::vector<std::uint8_t> drawLogoBmp(std::string_view initials, std::string_view tradeName, Rgb colour) {
    constexpr int height = 96;
    constexpr int badge = 48;  // centre and radius of the round badge
    constexpr int nameScale = 3;
    const int nameX = 2 * badge + 12;
    // The picture grows with the name: an 87 pixel name gives 108 + 87 + 12 = 207.
    const int width = nameX + Canvas::textWidth(tradeName, nameScale) + 12;
    Canvas canvas(width, height);

    constexpr Rgb white{255, 255, 255};
    canvas.fillRing(badge, badge, 0, badge - 4, colour);
    // A thin white ring inside the disc; it must be painted after the disc, which would cover it.
    canvas.fillRing(badge, badge, badge - 12, badge - 10, white);
    constexpr int initialsScale = 5;
    int initialsWidth = Canvas::textWidth(initials, initialsScale);
    // Centres the initials: two letters at scale 5 are 55 wide and 35 high, so they start at x =
    // 48 - 27 = 21 and y = 48 - 17 = 31.
    canvas.text(badge - initialsWidth / 2, badge - kGlyphHeight * initialsScale / 2, initials, initialsScale, white);

    // Raised by 6 pixels to leave room for the underline: the name starts at y = 48 - 10 - 6 = 32
    // and the line at 32 + 21 + 8 = 61.
    const int nameY = badge - kGlyphHeight * nameScale / 2 - 6;
    canvas.text(nameX, nameY, tradeName, nameScale, colour);
    canvas.fillRect(nameX, nameY + kGlyphHeight * nameScale + 8, Canvas::textWidth(tradeName, nameScale), 4, colour);
    return canvas.toBmp();
}

}  // namespace korva::erp::detail
