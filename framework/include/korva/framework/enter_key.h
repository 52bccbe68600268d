#pragma once
// Enter moving from field to field, the way every framework screen does it.

#include <QChar>

namespace korva::widgets {
class Form;
}

namespace korva::framework {

enum class MemoEnter { NewLine, NextField };

// For a key typed on FORM: Enter (character 13) on an ordinary control is
// swallowed and the focus moves on as Tab would; on a classic data grid the
// selected column moves right (wrapping to the first) and the key goes on to
// the grid; on a memo, with MemoEnter::NewLine, the key is left alone.
void handleEnterKey(korva::widgets::Form& form, QChar& key, MemoEnter memo);

}  // namespace korva::framework
