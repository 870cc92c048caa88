/*
 * Runs the open-file dialog, or answers from a queued modal answer. FileDialogFilter turns
 * "name|pattern" pairs into Qt's ";;"-joined filter list. OpenFileDialogFor first takes any queued
 * answer, records the call, and otherwise shows a QFileDialog on the UI thread, returning 1 with a
 * path or 0 with an empty one.
 */
#include "platform/ui/file_dialog.h"

#include <QFileDialog>
#include <QPointer>
#include <QStringList>
#include <optional>
#include <vector>

#include "platform/ui/modal_answers.h"
#include "platform/ui/native.h"
#include "platform/ui/ui_thread.h"
#include "platform/ui/window.h"

namespace plat::ui {

std::string FileDialogFilter(std::string_view filter) {
  std::vector<std::string> fields;
  size_t start = 0;
  // Using <= keeps the field after a trailing "|", so "a|b|" splits into "a", "b" and "". An empty
  // filter gives one empty field, no pairs and an empty result.
  while (start <= filter.size()) {
    size_t bar = filter.find('|', start);
    if (bar == std::string_view::npos) bar = filter.size();
    fields.emplace_back(filter.substr(start, bar - start));
    start = bar + 1;
  }
  std::string out;
  for (size_t i = 0; i + 1 < fields.size(); i += 2) {
    const std::string& name = fields[i];
    const std::string& pattern = fields[i + 1];
    // Pairs whose pattern is empty are dropped, along with any name left without a pattern.
    if (pattern.empty()) continue;
    if (!out.empty()) out += ";;";
    const std::string tail = "(" + pattern + ")";
    // "excel2010(*.xlsx)" with "*.xlsx" is kept as is; "Text" with "*.txt" becomes "Text (*.txt)";
    // an empty name gives "*.txt (*.txt)".
    if (name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0) {
      out += name;
    } else {
      out += (name.empty() ? pattern : name) + " " + tail;
    }
  }
  return out;
}

int32_t OpenFileDialogFor(Form* owner, std::string& path, std::string_view filter) {
  // The path is cleared first so that every 0 result leaves it empty.
  path.clear();
  std::optional<ModalAnswer> answer = TakeModalAnswer(ModalKind::kFileDialog);
  // The call is recorded after the answer is taken and before it is used, so answered and shown
  // dialogs are both recorded.
  RecordModal(ModalKind::kFileDialog, std::string(), std::string(filter));
  if (answer) {
    // A queued answer with a zero result or empty text counts as a cancel.
    if (answer->result == 0 || answer->text.empty()) return 0;
    path = answer->text;
    return 1;
  }
  const QString qt_filter = detail::ToQ(FileDialogFilter(filter));
  QString chosen;
  // The lambda writes chosen by reference, and chosen is read only after InvokeOnUi returns.
  InvokeOnUi([&] {
    QWidget* parent = owner != nullptr ? detail::Access::TopLevel(*owner) : nullptr;
    detail::RemembersActivation<QFileDialog> dialog(parent);
    dialog.setObjectName("filedialog");
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(qt_filter.split(QStringLiteral(";;")));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
      chosen = dialog.selectedFiles().first();
    detail::GiveKeyboardBack(parent, dialog.was_active);
  });
  // Empty covers both a cancel and an accept with no selected file.
  if (chosen.isEmpty()) return 0;
  path = chosen.toStdString();
  return 1;
}

}  // namespace plat::ui
