/*
 * Keeps a report list's rows in a store shared between worker threads and the UI thread, and shows
 * them through a table model and view. The file also drives a check list box. Workers append,
 * edit, read and clear rows under the store's lock and only post a Sync to the model, which then
 * grows, resets or repaints the view in batches. The store's generation ties calls to one showing
 * of the native window: AfterNativeCreated stamps it and links the model, the model's destructor
 * unlinks it, and calls carrying another generation return their defaults. Property setters store
 * values and reapply them all through ApplyNative once a window exists.
 */
#include "platform/ui/lists.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QListWidget>
#include <QMouseEvent>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTextDocument>

#include <algorithm>
#include <climits>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/ui/definition_texts.h"
#include "platform/ui/image_strip.h"
#include "platform/ui/native.h"
#include "platform/ui/ui_thread.h"

namespace plat::ui {
namespace detail {

class RowModel;

// Header role: the header image stands right of the title.
constexpr int kImageRightRole = Qt::UserRole + 1;

// The rows of a report list. Workers add and read rows here directly under the
// lock (a list of 100 000 rows costs no UI round trip per cell); the view's model
// catches up in batches on the UI thread.
class ReportRows {
 public:
  // One row: its cell texts by column and its check mark. A row may hold fewer cells than there
  // are columns; missing cells read as empty.
  struct Row {
    std::vector<std::string> cells;
    bool checked = false;
  };

  std::mutex mu;
  uint32_t gen = 0;  // the showing the rows belong to (odd); 0 for none
  std::vector<Row> rows;
  // Column count as the model last applied it, and 1 in a non-report view. Cell writes and reads
  // bound the column by max(1, columns), so column 0 works even before columns are applied
  // (columns 0).
  int columns = 0;
  bool checks = false;  // the rows carry check boxes
  uint64_t epoch = 0;   // bumped whenever rows are removed
  // Smallest and largest row changed since the last Sync. INT_MAX and -1 mean none, so lo > hi
  // marks an empty range.
  int dirty_lo = INT_MAX;
  int dirty_hi = -1;
  // The model of the current showing. AfterNativeCreated sets it and that model's destructor
  // clears it; PostSync does nothing while it is null.
  RowModel* model = nullptr;
  // Set while a queued Sync is pending, so a burst of changes posts one Sync. Sync clears it under
  // mu before copying the state.
  bool sync_posted = false;

  // Widens the dirty range: marking row 7 and then row 3 leaves lo 3 and hi 7. The caller holds
  // mu.
  void MarkDirty(int row) {
    dirty_lo = std::min(dirty_lo, row);
    dirty_hi = std::max(dirty_hi, row);
  }
  // Caller holds mu.
  void PostSync();
  // Frees the rows' storage by swapping with an empty vector, then bumps epoch, which makes the
  // next Sync reset the model instead of inserting rows. The caller holds mu.
  void Drop() {
    std::vector<Row>().swap(rows);
    ++epoch;
  }
};

// Table model over a ReportRows store. Its row count is visible_, which lags the store until Sync.
// Cell texts and check marks are read from the store under its lock on each call, while columns,
// header images and the check and edit switches live in the model itself.
class RowModel : public QAbstractTableModel {
 public:
  explicit RowModel(std::shared_ptr<ReportRows> store, QObject* parent)
      : QAbstractTableModel(parent), store_(std::move(store)) {}
  // While this model is still the store's model, unlinking it and zeroing gen makes later worker
  // calls from this showing return defaults instead of touching rows no view shows.
  ~RowModel() override {
    std::lock_guard lock(store_->mu);
    if (store_->model == this) {
      store_->model = nullptr;
      store_->gen = 0;
      store_->Drop();
    }
  }

  // Brings the model's row count and cells up to the store (UI thread).
  void Sync() {
    // Epoch, size and the dirty range are copied, and the range is reset, under the lock. The view
    // is signalled only after the lock is released, because data(), which views call in response,
    // takes mu itself.
    uint64_t epoch;
    int size, lo, hi;
    {
      std::lock_guard lock(store_->mu);
      store_->sync_posted = false;
      epoch = store_->epoch;
      size = static_cast<int>(store_->rows.size());
      lo = store_->dirty_lo;
      hi = store_->dirty_hi;
      store_->dirty_lo = INT_MAX;
      store_->dirty_hi = -1;
    }
    // Rows were removed since the last Sync (Drop bumped epoch), so the model resets to the new
    // size in one step and the pending dirty range is not needed. For example, a clear followed by
    // two appends resets to 2 rows.
    if (epoch != seen_epoch_) {
      beginResetModel();
      seen_epoch_ = epoch;
      visible_ = size;
      endResetModel();
      return;
    }
    // Only appends happened, so the new rows are inserted at the end: with 10 visible and a size
    // of 14, rows 10 to 13 are inserted.
    if (size > visible_) {
      beginInsertRows(QModelIndex(), visible_, size - 1);
      visible_ = size;
      endInsertRows();
    }
    // Repaints the changed rows across every column, with the range clipped to the rows the model
    // shows.
    if (hi >= lo && lo < visible_ && columnCount() > 0) {
      emit dataChanged(index(lo, 0), index(std::min(hi, visible_ - 1), columnCount() - 1));
    }
  }

  // Returns true, and records the text, when no column text has been applied yet or the text or
  // the view differs from the last one applied. The caller must then call SetColumns, which stores
  // the view. Repeated calls with the same text and view return false.
  bool NeedsColumns(const std::string& text, bool report_view) {
    if (columns_applied_ && text == applied_text_ && report_view == report_view_) return false;
    columns_applied_ = true;
    applied_text_ = text;
    return true;
  }
  // Resets the model with the new columns and publishes the column count to the store under its
  // lock, so bounds checks on worker threads use the count the view shows.
  void SetColumns(std::vector<ListColumn> columns, bool report_view) {
    beginResetModel();
    columns_ = std::move(columns);
    report_view_ = report_view;
    {
      std::lock_guard lock(store_->mu);
      store_->columns = ColumnTotal();
    }
    endResetModel();
  }
  // The store's flag is always updated, for RowChecked and SetRowChecked on workers. Column 0 is
  // repainted only when the model's own flag changes.
  void SetCheckBoxes(bool on) {
    {
      std::lock_guard lock(store_->mu);
      store_->checks = on;
    }
    if (on == checks_) return;
    checks_ = on;
    if (visible_ > 0) emit dataChanged(index(0, 0), index(visible_ - 1, 0));
  }
  void SetEditable(bool on) { editable_ = on; }
  // Header sections query their image again. An image index outside the list gives no image.
  void SetHeaderImages(std::vector<QPixmap> images) {
    images_ = std::move(images);
    if (!columns_.empty()) emit headerDataChanged(Qt::Horizontal, 0, static_cast<int>(columns_.size()) - 1);
  }
  // Report view shows one column per parsed column; any other view shows a single column, even
  // with no parsed columns.
  int ColumnTotal() const { return report_view_ ? static_cast<int>(columns_.size()) : 1; }

  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : visible_; }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : ColumnTotal();
  }

  // Display and edit roles give the cell text. A row or cell the store lacks reads as an empty
  // string, for example rows dropped but not yet synced, or a short row.
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const int row = index.row(), col = index.column();
    switch (role) {
      case Qt::DisplayRole:
      case Qt::EditRole:
      case Qt::ToolTipRole: {
        std::lock_guard lock(store_->mu);
        if (row >= static_cast<int>(store_->rows.size())) return QString();
        const auto& cells = store_->rows[row].cells;
        if (col >= static_cast<int>(cells.size())) return QString();
        if (role != Qt::ToolTipRole) return ToQ(cells[col]);
        // An empty cell has no tip at all.
        if (cells[col].empty()) return {};
        // A tip that looks like markup would be rendered as markup: escape it.
        return Qt::convertFromPlainText(ToQ(cells[col]), Qt::WhiteSpaceNoWrap);
      }
      // Check marks appear only in column 0 and only while the model's check switch is on. A row
      // the store no longer has reads unchecked.
      case Qt::CheckStateRole: {
        if (!checks_ || col != 0) return {};
        std::lock_guard lock(store_->mu);
        bool on = row < static_cast<int>(store_->rows.size()) && store_->rows[row].checked;
        return on ? Qt::Checked : Qt::Unchecked;
      }
      case Qt::TextAlignmentRole:
        return QVariant::fromValue(Alignment(col) | Qt::AlignVCenter);
      default:
        return {};
    }
  }

  // Edits from the view run on the UI thread and write straight into the store. An edit past a
  // row's last cell grows it: writing column 3 of a one-cell row leaves cells 1 and 2 empty. The
  // view is told directly rather than through the dirty range.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (!index.isValid()) return false;
    const int row = index.row(), col = index.column();
    {
      std::lock_guard lock(store_->mu);
      if (row >= static_cast<int>(store_->rows.size())) return false;
      auto& r = store_->rows[row];
      if (role == Qt::CheckStateRole && checks_ && col == 0) {
        r.checked = value.toInt() == Qt::Checked;
      } else if (role == Qt::EditRole) {
        if (col >= static_cast<int>(r.cells.size())) r.cells.resize(col + 1);
        r.cells[col] = FromQ(value.toString());
      } else {
        return false;
      }
    }
    emit dataChanged(index, index);
    return true;
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (checks_ && index.column() == 0) f |= Qt::ItemIsUserCheckable;
    if (editable_) f |= Qt::ItemIsEditable;
    return f;
  }

  // Gives title, alignment, image and the image-right flag for parsed columns only. The single
  // column of a non-report view has no header data.
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(columns_.size())) return {};
    const ListColumn& c = columns_[section];
    switch (role) {
      case Qt::DisplayRole:
        return ToQ(c.title);
      case Qt::TextAlignmentRole:
        return QVariant::fromValue(Alignment(section) | Qt::AlignVCenter);
      case kImageRightRole:
        return c.image_on_right;
      case Qt::DecorationRole:
        if (c.image >= 0 && c.image < static_cast<int>(images_.size())) return images_[c.image];
        return {};
      default:
        return {};
    }
  }

 private:
  // Horizontal alignment of a column from its parsed definition. Unknown columns and any other
  // alignment are left-aligned.
  Qt::Alignment Alignment(int col) const {
    if (col < 0 || col >= static_cast<int>(columns_.size())) return Qt::AlignLeft;
    switch (columns_[col].alignment) {
      case ColumnAlignment::kRight:
        return Qt::AlignRight;
      case ColumnAlignment::kCentre:
        return Qt::AlignHCenter;
      default:
        return Qt::AlignLeft;
    }
  }

  // Shared with the owning ReportList, so the store stays alive while either holds it.
  std::shared_ptr<ReportRows> store_;
  std::vector<ListColumn> columns_;
  std::vector<QPixmap> images_;
  bool report_view_ = true;
  bool columns_applied_ = false;
  std::string applied_text_;
  bool checks_ = false;
  bool editable_ = false;
  // Rows the view has been told about; only Sync changes it.
  int visible_ = 0;
  // Store epoch at the last reset. A different value in Sync triggers a reset.
  uint64_t seen_epoch_ = 0;
};

// Posts at most one pending Sync, and only while a model is linked. The model is copied into the
// lambda under mu and is also the call's context object, so Qt drops the queued call if that model
// is destroyed first.
void ReportRows::PostSync() {
  if (sync_posted || model == nullptr) return;
  sync_posted = true;
  RowModel* m = model;
  // The rows reach the UI thread through mu, which Sync takes.
  QtPostUnseen unseen;
  QMetaObject::invokeMethod(
      m, [m] { m->Sync(); }, Qt::QueuedConnection);
}

namespace {

// Horizontal header that moves a section's image to the right edge when the model reports
// kImageRightRole as true for that section.
class ReportHeader : public QHeaderView {
 public:
  explicit ReportHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

 protected:
  void initStyleOptionForIndex(QStyleOptionHeader* option, int logical_index) const override {
    QHeaderView::initStyleOptionForIndex(option, logical_index);
    if (model() != nullptr && model()->headerData(logical_index, Qt::Horizontal, kImageRightRole).toBool()) {
      option->iconAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }
  }
};

// Table view that asks the ReportList's BeginCellEdit before an in-place edit starts.
class ReportView : public QTableView {
 public:
  explicit ReportView(QWidget* parent) : QTableView(parent) { setHorizontalHeader(new ReportHeader(this)); }

 protected:
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override {
    // Checks whether an editor would open: a valid index, no edit under way, an editable cell and
    // an enabled trigger. BeginCellEdit is raised only then, not for every click or key passed in.
    const bool would_start = index.isValid() && state() != EditingState &&
                             (model()->flags(index) & Qt::ItemIsEditable) &&
                             (trigger == AllEditTriggers || (editTriggers() & trigger));
    if (would_start) {
      auto* list = dynamic_cast<ReportList*>(ControlOf(this));
      // The edit is refused when a handler returns nonzero or when the view's control is not a
      // ReportList.
      if (list == nullptr || list->BeginCellEdit.Raise(list, index.row()) != 0) return false;
    }
    return QTableView::edit(index, trigger, event);
  }
};

}  // namespace
}  // namespace detail

namespace {

// The views BuildNative makes carry a RowModel, which these casts rely on. A null widget gives
// null.
detail::RowModel* ModelOf(QWidget* w) {
  return w == nullptr ? nullptr : static_cast<detail::RowModel*>(static_cast<QTableView*>(w)->model());
}

}  // namespace

// ---- ReportList ---------------------------------------------------------------------

ReportList::ReportList() : rows_(std::make_shared<detail::ReportRows>()) {}
ReportList::~ReportList() = default;

// Stores one property on the UI thread and, when a window exists, reapplies every property through
// ApplyNative.
#define BRENVO_LIST_SETTER(field, value)            \
  OnUi([&] {                                        \
    field = value;                                  \
    if (native() != nullptr) ApplyNative(native()); \
  })

// The text is copied first because the lambda reads it by reference.
void ReportList::SetColumnText(std::string_view text) {
  std::string t(text);
  BRENVO_LIST_SETTER(columns_, t);
}
void ReportList::SetView(int view) { BRENVO_LIST_SETTER(view_, view); }
void ReportList::SetGridLines(bool on) { BRENVO_LIST_SETTER(grid_, on); }
void ReportList::SetFullRowSelect(bool on) { BRENVO_LIST_SETTER(full_row_, on); }
void ReportList::SetAlwaysShowSelection(bool on) { BRENVO_LIST_SETTER(always_show_selection_, on); }
void ReportList::SetHeaderDragDrop(bool on) { BRENVO_LIST_SETTER(header_drag_, on); }
void ReportList::SetCheckBoxes(bool on) { BRENVO_LIST_SETTER(check_boxes_, on); }
void ReportList::SetSingleSelection(bool on) { BRENVO_LIST_SETTER(single_selection_, on); }
void ReportList::SetCellEditing(bool on) { BRENVO_LIST_SETTER(cell_editing_, on); }
// Only stored: it is read while there is no window and needs no reapply.
void ReportList::SetDesignSelectedRow(int32_t row) {
  OnUi([&] { design_row_ = row; });
}
void ReportList::SetHeaderImageList(std::string_view image_path, bool magenta_transparent) {
  std::string p(image_path);
  OnUi([&] {
    header_images_ = p;
    header_magenta_ = magenta_transparent;
    if (native() != nullptr) ApplyNative(native());
  });
}

#undef BRENVO_LIST_SETTER

// Builds the view and its model, which has the view as its parent. The store is linked later, in
// AfterNativeCreated.
QWidget* ReportList::BuildNative(QWidget* parent) {
  auto* view = new detail::ReportView(parent);
  auto* model = new detail::RowModel(rows_, view);
  view->setModel(model);
  view->verticalHeader()->hide();
  view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Lets the fixed row height that ApplyNative derives from the font go as low as 1 pixel.
  view->verticalHeader()->setMinimumSectionSize(1);
  QHeaderView* header = view->horizontalHeader();
  header->setSectionsClickable(false);
  header->setHighlightSections(false);
  header->setStretchLastSection(false);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Columns may shrink to zero width, matching the width clamp in ApplyNative.
  header->setMinimumSectionSize(0);
  view->setSortingEnabled(false);
  view->setWordWrap(false);
  view->setCornerButtonEnabled(false);
  view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  view->setTabKeyNavigation(false);
  // The event comes once the selection has changed: a click makes the row
  // current before it selects it, the keys select first.
  QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, view,
                   [this, view](const QItemSelection&, const QItemSelection&) {
                     // Only the current view raises the event, and an emptied selection raises
                     // nothing.
                     if (native() == view && view->selectionModel()->hasSelection()) CurrentRowChanged.Raise(this);
                   });
  return view;
}

// Applies every stored property to the view. It runs at creation and after each setter while a
// window exists.
void ReportList::ApplyNative(QWidget* w) {
  auto* view = static_cast<QTableView*>(w);
  detail::RowModel* model = ModelOf(w);
  const bool report = view_ == kReportView;
  // Columns are rebuilt only when their text or the view changed, so setting
  // another property keeps the user's column widths and the selection.
  if (model->NeedsColumns(columns_, report)) {
    // Outside report view no columns are parsed; the model then shows one column, and the last
    // section stretches over the width.
    std::vector<ListColumn> columns = report ? ParseListColumns(columns_) : std::vector<ListColumn>{};
    model->SetColumns(columns, report);
    for (size_t i = 0; i < columns.size(); ++i) {
      // A negative width becomes 0.
      view->horizontalHeader()->resizeSection(static_cast<int>(i), std::max(0, columns[i].width));
    }
    view->horizontalHeader()->setVisible(report);
    view->horizontalHeader()->setStretchLastSection(!report);
  }
  // Row height follows the font: a 13-pixel font line gives 19-pixel rows.
  view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);  // after the font
  // A cell size of 0 cuts square images as tall as the picture. The picture is read again on every
  // apply.
  model->SetHeaderImages(detail::CutImageStrip(header_images_, 0, header_magenta_));
  model->SetCheckBoxes(check_boxes_);
  model->SetEditable(cell_editing_);
  view->setShowGrid(grid_);
  view->setGridStyle(Qt::SolidLine);
  // A click anywhere in a row selects the row in either case: the rows are the
  // unit every reader works with.
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(single_selection_ ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
  view->horizontalHeader()->setSectionsMovable(header_drag_);
  view->setEditTriggers(cell_editing_ ? (QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed)
                                      : QAbstractItemView::NoEditTriggers);
  detail::SetInactiveSelection(view, always_show_selection_);
}

// Starts a new showing: drops rows left in the store, stamps the window's generation, links the
// new model and syncs at once. The bumped epoch makes that Sync a reset to zero rows.
void ReportList::AfterNativeCreated() {
  detail::RowModel* model = ModelOf(native());
  {
    std::lock_guard lock(rows_->mu);
    rows_->Drop();
    rows_->gen = NativeGeneration();
    rows_->model = model;
    // A Sync posted for an earlier model is not waited for. Clearing the flag lets the first
    // change of this showing post again.
    rows_->sync_posted = false;
  }
  model->Sync();
}

namespace {

// Runs fn on the rows of the current showing under their lock; def when the
// list has no native window or the rows belong to another showing.
template <class R, class F>
R WithRows(uint32_t gen, detail::ReportRows& store, R def, F&& fn) {
  // An even generation, 0 included, means no showing and is rejected before the lock. A store
  // generation that differs means the call belongs to an earlier showing or a closed window.
  if ((gen & 1u) == 0) return def;
  std::lock_guard lock(store.mu);
  if (store.gen != gen) return def;
  return fn();
}

}  // namespace

// Runs on the calling thread under the store's lock: appends a one-cell row and posts a Sync. The
// returned index is valid at once, before the view shows the row.
int32_t ReportList::rg_TianJiaHang(std::string_view text0) {
  detail::ReportRows& s = *rows_;
  return WithRows(NativeGeneration(), s, int32_t{-1}, [&] {
    // Keeps the new index within int32 range, returning -1 otherwise.
    if (s.rows.size() >= static_cast<size_t>(INT32_MAX)) return int32_t{-1};
    s.rows.emplace_back();
    s.rows.back().cells.emplace_back(text0);
    s.PostSync();
    return static_cast<int32_t>(s.rows.size() - 1);
  });
}

// The row must exist and the column must be below max(1, columns): with 3 columns, column 3 is
// ignored. A short row is grown to reach the column, and the row is marked dirty for the next
// Sync.
void ReportList::rg_ZhiDanYuanGeWenBen(int32_t row, int32_t column, std::string_view text) {
  detail::ReportRows& s = *rows_;
  WithRows(NativeGeneration(), s, 0, [&] {
    if (row < 0 || column < 0 || row >= static_cast<int32_t>(s.rows.size()) || column >= std::max(1, s.columns)) {
      return 0;
    }
    auto& cells = s.rows[row].cells;
    if (column >= static_cast<int32_t>(cells.size())) cells.resize(column + 1);
    cells[column].assign(text);
    s.MarkDirty(row);
    s.PostSync();
    return 0;
  });
}

// Same bounds as the setter. A cell never written reads as empty.
std::string ReportList::rg_QuDanYuanGeWenBen(int32_t row, int32_t column) const {
  detail::ReportRows& s = *rows_;
  return WithRows(NativeGeneration(), s, std::string(), [&] {
    if (row < 0 || column < 0 || row >= static_cast<int32_t>(s.rows.size()) || column >= std::max(1, s.columns)) {
      return std::string();
    }
    const auto& cells = s.rows[row].cells;
    return column < static_cast<int32_t>(cells.size()) ? cells[column] : std::string();
  });
}

int32_t ReportList::rg_QuHangShu() const {
  detail::ReportRows& s = *rows_;
  return WithRows(NativeGeneration(), s, int32_t{0}, [&] { return static_cast<int32_t>(s.rows.size()); });
}

// Drop bumps epoch, so the posted Sync resets the view to no rows.
void ReportList::rg_QingKongLieBiao() {
  detail::ReportRows& s = *rows_;
  WithRows(NativeGeneration(), s, 0, [&] {
    s.Drop();
    s.PostSync();
    return 0;
  });
}

int32_t ReportList::ColumnCount() const {
  detail::ReportRows& s = *rows_;
  return WithRows(NativeGeneration(), s, int32_t{0}, [&] { return static_cast<int32_t>(s.columns); });
}

bool ReportList::RowChecked(int32_t row) const {
  detail::ReportRows& s = *rows_;
  return WithRows(NativeGeneration(), s, false, [&] {
    return s.checks && row >= 0 && row < static_cast<int32_t>(s.rows.size()) && s.rows[row].checked;
  });
}

// Ignored while check boxes are off. Otherwise the row is marked dirty so Sync repaints it.
void ReportList::SetRowChecked(int32_t row, bool checked) {
  detail::ReportRows& s = *rows_;
  WithRows(NativeGeneration(), s, 0, [&] {
    if (!s.checks || row < 0 || row >= static_cast<int32_t>(s.rows.size())) return 0;
    s.rows[row].checked = checked;
    s.MarkDirty(row);
    s.PostSync();
    return 0;
  });
}

// Without a window the design row is returned. With one, Sync first applies pending resets and
// inserts so the selection matches the store. The smallest selected row wins: with rows 8 and 3
// selected, the result is 3.
int32_t ReportList::rg_QuXuanZhongHang() const {
  return OnUiValue(int32_t{-1}, [&] {
    if (native() == nullptr) return design_row_;
    detail::RowModel* model = ModelOf(native());
    model->Sync();
    int32_t first = -1;
    for (const QModelIndex& i : static_cast<QTableView*>(native())->selectionModel()->selectedIndexes()) {
      if (first < 0 || i.row() < first) first = i.row();
    }
    return first;
  });
}

// Syncs first so a row just appended by a worker can be selected. A row past the synced count is
// ignored, and a negative row clears the selection.
void ReportList::SelectRow(int32_t row) {
  OnUi([&] {
    if (native() == nullptr) return;
    auto* view = static_cast<QTableView*>(native());
    detail::RowModel* model = ModelOf(native());
    model->Sync();
    if (row < 0) {
      view->selectionModel()->clearSelection();
      return;
    }
    if (row >= model->rowCount(QModelIndex())) return;
    QModelIndex i = model->index(row, 0);
    // Selects the whole row and makes it current, as a click would.
    view->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->scrollTo(i);
  });
}

// ---- CheckListBox ---------------------------------------------------------------------

namespace {
// The native window of a CheckListBox is the CheckListWidget built in BuildNative.
QListWidget* ListOf(QWidget* w) { return static_cast<QListWidget*>(w); }

// A click on an item's check mark selects the item as a click on its text
// does (the toolkit would only toggle the mark).
class CheckListWidget : public QListWidget {
 public:
  using QListWidget::QListWidget;

 protected:
  // Under the left button, selects an unselected, selectable item before the base class handles
  // the press.
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) {
      QListWidgetItem* item = itemAt(e->position().toPoint());
      if (item != nullptr && !item->isSelected() && (item->flags() & Qt::ItemIsSelectable)) {
        setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
      }
    }
    QListWidget::mousePressEvent(e);
  }
};
}  // namespace

// Each new window starts in multi-check mode, so single_ is reset here. Check changes and
// selection changes are forwarded only from the current window.
QWidget* CheckListBox::BuildNative(QWidget* parent) {
  single_ = false;  // the mode belongs to the native window
  auto* list = new CheckListWidget(parent);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setUniformItemSizes(true);
  QObject::connect(list, &QListWidget::itemChanged, list, [this, list](QListWidgetItem* item) {
    if (native() == list) OnItemChanged(list->row(item));
  });
  QObject::connect(list, &QListWidget::itemSelectionChanged, list, [this, list] {
    if (native() == list) SelectionChanged.Raise(this);
  });
  return list;
}

void CheckListBox::ApplyNative(QWidget*) {}

// A check mark changed. In single-check mode a user's change that would leave a
// second mark, or no mark at all, is put back.
void CheckListBox::OnItemChanged(int row) {
  // Skips changes made by this class's own code (by_code_), the put-back below (undoing_),
  // multi-check mode and a missing window.
  if (!single_ || undoing_ || by_code_ || native() == nullptr) return;
  QListWidget* list = ListOf(native());
  QListWidgetItem* changed = list->item(row);
  if (changed == nullptr) return;
  const bool now_on = changed->checkState() == Qt::Checked;
  // Counts marks on items other than the changed one.
  int others = 0;
  for (int i = 0; i < list->count(); ++i) {
    if (i != row && list->item(i)->checkState() == Qt::Checked) ++others;
  }
  // If item 0 is checked and the user checks item 2, now_on holds with others 1, so item 2 is
  // unchecked again. If the user unchecks the only mark, others is 0, so it is checked again.
  if ((now_on && others > 0) || (!now_on && others == 0)) {
    // undoing_ stops the itemChanged raised by setCheckState from coming back through this check.
    undoing_ = true;
    changed->setCheckState(now_on ? Qt::Unchecked : Qt::Checked);
    undoing_ = false;
  }
}

void CheckListBox::rg_QingKongXuanXiang() {
  OnUi([&] {
    if (native() != nullptr) ListOf(native())->clear();
  });
}

// by_code_ stays set while the item is built and added, so itemChanged raised meanwhile is not
// judged by single-check mode. The value is kept on the item under Qt::UserRole.
int32_t CheckListBox::rg_TianJiaXuanXiang(std::string_view text, int32_t value) {
  std::string t(text);
  return OnUiValue(int32_t{-1}, [&] {
    if (native() == nullptr) return int32_t{-1};
    QListWidget* list = ListOf(native());
    by_code_ = true;
    auto* item = new QListWidgetItem(detail::ToQ(t));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    item->setData(Qt::UserRole, value);
    list->addItem(item);
    by_code_ = false;
    return static_cast<int32_t>(list->count() - 1);
  });
}

int32_t CheckListBox::rg_QuXuanXiangShu() const {
  return OnUiValue(int32_t{0}, [&] { return native() != nullptr ? int32_t(ListOf(native())->count()) : 0; });
}

// No window, an out-of-range index and an item whose value is 0 all give 0.
int32_t CheckListBox::rg_QuXuanXiangShuJu(int32_t index) const {
  return OnUiValue(int32_t{0}, [&] {
    QListWidgetItem* item = native() != nullptr ? ListOf(native())->item(index) : nullptr;
    return item != nullptr ? item->data(Qt::UserRole).toInt() : 0;
  });
}

// A mark set by code is not judged by single-check mode, so code can leave several marks even in
// that mode.
void CheckListBox::rg_ZhiGouXuan(int32_t index, int32_t mark) {
  OnUi([&] {
    QListWidgetItem* item = native() != nullptr ? ListOf(native())->item(index) : nullptr;
    if (item == nullptr) return;
    by_code_ = true;
    item->setCheckState(mark != 0 ? Qt::Checked : Qt::Unchecked);
    by_code_ = false;
  });
}

int32_t CheckListBox::rg_QuGouXuanZhuangTai(int32_t index) const {
  return OnUiValue(int32_t{0}, [&] {
    QListWidgetItem* item = native() != nullptr ? ListOf(native())->item(index) : nullptr;
    return item != nullptr && item->checkState() == Qt::Checked ? 1 : 0;
  });
}

// Turns single-check mode on and keeps only the first checked item's mark: marks on 1, 4 and 6
// leave only 1. With no marks, none is added.
void CheckListBox::rg_DanXuanMoShi() {
  OnUi([&] {
    if (native() == nullptr) return;
    QListWidget* list = ListOf(native());
    single_ = true;
    bool kept = false;
    by_code_ = true;
    for (int i = 0; i < list->count(); ++i) {
      QListWidgetItem* item = list->item(i);
      if (item->checkState() != Qt::Checked) continue;
      if (kept) item->setCheckState(Qt::Unchecked);
      kept = true;
    }
    by_code_ = false;
  });
}

std::string CheckListBox::ItemText(int32_t index) const {
  return OnUiValue(std::string(), [&] {
    QListWidgetItem* item = native() != nullptr ? ListOf(native())->item(index) : nullptr;
    return item != nullptr ? detail::FromQ(item->text()) : std::string();
  });
}

int32_t CheckListBox::SelectedIndex() const {
  return OnUiValue(int32_t{-1}, [&] {
    if (native() == nullptr) return int32_t{-1};
    const QList<QListWidgetItem*> selected = ListOf(native())->selectedItems();
    // The list allows one selected item at a time; the first one listed is used.
    return selected.isEmpty() ? int32_t{-1} : static_cast<int32_t>(ListOf(native())->row(selected.front()));
  });
}

// An out-of-range index, -1 included, clears the selection.
void CheckListBox::SelectItem(int32_t index) {
  OnUi([&] {
    if (native() == nullptr) return;
    QListWidget* list = ListOf(native());
    if (index < 0 || index >= list->count()) {
      list->clearSelection();
      return;
    }
    list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
  });
}

}  // namespace plat::ui
