#pragma once
// Texts of grid cells laid out once and kept between paints. Shaping a text
// (finding its glyphs and their places) is most of what painting a cell
// costs, and a list read again, or scrolled back to, paints the same texts
// at the same widths.
//
// Contract:
//  - shown(text, font, width, mode) is TEXT as one line of at most WIDTH
//    pixels in FONT, cut by MODE ("…" at the end for Qt::ElideRight) when
//    wider, exactly what the style's elision would show;
//  - a reference stays valid until the next call;
//  - at most kKept texts are held; the least recently used go first, and
//    all of them when the font changes.

#include <QCache>
#include <QFont>
#include <QStaticText>
#include <QString>

namespace korva::widgets {

class CellTexts {
public:
    static constexpr int kKept = 2000;

    const QStaticText& shown(const QString& text, const QFont& font, int width, Qt::TextElideMode mode);

private:
    QFont font_;
    QCache<QString, QStaticText> kept_{kKept};
};

}  // namespace korva::widgets
