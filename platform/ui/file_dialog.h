#pragma once
// The open-file dialog.
//
// A queued answer of kind kFileDialog (modal_answers.h) is taken first and returned
// without showing anything; shown or not, the dialog records its filter. Asked for off
// the UI thread, it is shown by the UI thread while the caller waits.

#include <cstdint>
#include <string>
#include <string_view>

namespace plat::ui {

class Form;

// Lets the user choose one existing file. filter: "name|pattern|name|pattern..." (for
// example "excel2010(*.xlsx)|*.xlsx|excel2003(*.xls)|*.xls"), the first pair chosen at
// the start. The dialog is owned by owner's top-level window (unowned when owner is null
// or has no native window). 1 with the chosen full path in path; 0 with an empty path
// when the user cancelled.
int32_t OpenFileDialogFor(Form* owner, std::string& path, std::string_view filter);

// The filter in the dialog's own form: "name (pattern);;name (pattern)"; a name that
// already ends in "(pattern)" is kept as it is.
std::string FileDialogFilter(std::string_view filter);

}  // namespace plat::ui
