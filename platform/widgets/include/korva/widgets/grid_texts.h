#pragma once
// The few texts the grids show by themselves. A deployment may replace them
// with the file "traducaodevexpress.ini" beside the host's executable: INI
// sections are languages; the second section in the file is used, or the only
// one when the file holds one. Keys are the ids below.

#include <QString>

namespace korva::widgets {

enum class GridText {
    NoDataInfo,            // "scxGridNoDataInfoText": shown over an empty grid
    DeletingConfirmation,  // "scxGridDeletingFocusedConfirmationText"
    ConfirmationCaption,   // "scxGridDeletingConfirmationCaption"
    CheckedText,           // "scxGridCheckedText": a ticked check box, in copies and listings
    UncheckedText,         // "scxGridUncheckedText"
};

QString gridTextId(GridText text);
QString gridText(GridText text);

namespace gridtexts {

inline constexpr const char* kFileName = "traducaodevexpress.ini";

// Replaces the texts with the file's; false when the file does not exist or
// holds no section (the built-in texts stay).
bool loadFile(const QString& path);
// The file in the folder of the process's executable.
bool loadFromHostFolder();
// Back to the built-in texts.
void reset();

}  // namespace gridtexts
}  // namespace korva::widgets
