/*
 * Holds the queued test answers and the records of shown boxes in one process-wide store guarded
 * by one mutex, so queueing on a test thread and taking on the UI thread can interleave.
 */
#include "platform/ui/modal_answers.h"

#include <deque>
#include <mutex>

namespace plat::ui {
namespace {
struct Store {
  std::mutex mutex;
  std::deque<std::pair<ModalKind, ModalAnswer>> answers;
  std::vector<ModalRecord> records;
};
Store& store() {
  // Allocated on the heap and never deleted, so calls made during static destruction at exit still
  // find it.
  static Store* s = new Store;
  return *s;
}
}  // namespace

void QueueModalAnswer(ModalKind kind, ModalAnswer answer) {
  std::lock_guard lock(store().mutex);
  store().answers.emplace_back(kind, std::move(answer));
}

std::optional<ModalAnswer> TakeModalAnswer(ModalKind kind) {
  std::lock_guard lock(store().mutex);
  auto& q = store().answers;
  // Takes the oldest answer of the requested kind; answers of other kinds keep their place in the
  // queue.
  for (auto it = q.begin(); it != q.end(); ++it) {
    if (it->first == kind) {
      ModalAnswer a = std::move(it->second);
      q.erase(it);
      return a;
    }
  }
  return std::nullopt;
}

void ClearModalAnswers() {
  std::lock_guard lock(store().mutex);
  store().answers.clear();
}

void RecordModal(ModalKind kind, std::string caption, std::string text) {
  std::lock_guard lock(store().mutex);
  store().records.push_back({kind, std::move(caption), std::move(text)});
}

std::vector<ModalRecord> ModalRecords() {
  std::lock_guard lock(store().mutex);
  // Returns a copy taken under the lock.
  return store().records;
}

void ClearModalRecords() {
  std::lock_guard lock(store().mutex);
  store().records.clear();
}

}  // namespace plat::ui
