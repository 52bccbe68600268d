/*
 * Looks a text up by content, width and elide mode and lays it out only on a miss; a changed font
 * empties the cache first.
 */
#include "cell_texts.h"

#include <QFontMetrics>

namespace korva::widgets {

const QStaticText& CellTexts::shown(const QString& text, const QFont& font, int width, Qt::TextElideMode mode) {
    if (font != font_) {
        kept_.clear();
        font_ = font;
    }
    // The unit separator cannot be part of a cell's one-line text.
    const QString key = text + QChar(0x1f) + QString::number(width) + QChar(0x1f) + QString::number(mode);
    if (QStaticText* laidOut = kept_.object(key)) return *laidOut;
    auto* laidOut = new QStaticText(QFontMetrics(font).elidedText(text, mode, width));
    laidOut->setTextFormat(Qt::PlainText);
    laidOut->prepare(QTransform(), font);
    // The cache owns the layout from here. Each entry costs 1, so the limit counts texts.
    kept_.insert(key, laidOut);
    return *laidOut;
}

}  // namespace korva::widgets
