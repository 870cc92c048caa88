#pragma once
// Answers queued for boxes that would otherwise wait for the user.
//
// Message boxes, input boxes and file dialogs call TakeModalAnswer first: when an
// answer of their kind is queued they return it without showing anything. Each
// box also records what it shows (or would have shown) with RecordModal, so a
// test can read the caption and text. Both are safe from any thread.

#include <optional>
#include <string>
#include <vector>

namespace plat::ui {

enum class ModalKind { kMessageBox, kInputBox, kFileDialog, kPopupMenu };

struct ModalAnswer {
  int result = 0;    // the box's result (button id, 1/0 for OK/Cancel, chosen command id, ...)
  std::string text;  // input box text, or the chosen file path
};

struct ModalRecord {
  ModalKind kind = ModalKind::kMessageBox;
  std::string caption;
  std::string text;
};

void QueueModalAnswer(ModalKind kind, ModalAnswer answer);
std::optional<ModalAnswer> TakeModalAnswer(ModalKind kind);
void ClearModalAnswers();

void RecordModal(ModalKind kind, std::string caption, std::string text);
std::vector<ModalRecord> ModalRecords();
void ClearModalRecords();

}  // namespace plat::ui
