/*
 * Loads report templates and report data into a ReportObject, paints the table they make onto a
 * QPrinter for print preview or PDF, and shows the same table on screen in a ReportViewer. The
 * printed path runs BuildTable, then Paginate with metrics measured on the printer, then
 * PaintPages, which draws each page's slice of rows. ReportObject's Records write into the owner's
 * rows_, so data loaded through the detail grid is what the preview, the PDF and the member
 * visitors see. ReportViewer copies the table at Start into shown_ and rebuilds its QTableWidget
 * from that copy, so later changes to the report object show only after the next Start.
 */
#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/object/object.h"
#include "platform/report/report_object.h"
#include "platform/report/viewer.h"
#include "platform/ui/native.h"

namespace report {

namespace {

using plat::ui::detail::ToQ;

// Rows are always centred vertically; any value other than centre or right falls back to left.
Qt::Alignment AlignFor(Align a) {
  switch (a) {
    case Align::kCentre:
      return Qt::AlignHCenter | Qt::AlignVCenter;
    case Align::kRight:
      return Qt::AlignRight | Qt::AlignVCenter;
    default:
      return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

// The printed text face: the application's, with the CJK face the platform
// layer also falls back to, so Chinese text is drawn in the PDF too.
QFont PrintFont(double points, bool bold) {
  // The application's family comes first and the CJK face second, so Latin text keeps the
  // application's look and only glyphs it lacks fall back.
  QFont f = QApplication::font();
  f.setFamilies({f.family(), QStringLiteral("Noto Sans CJK SC")});
  f.setPointSizeF(points);
  f.setBold(bold);
  return f;
}

// Only the orientation depends on the template; every page is A4 with 12 mm margins on each side.
void SetUpPrinter(QPrinter& printer, const Table& table, Orientation orientation) {
  (void)table;
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setPageOrientation(orientation == Orientation::kLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  printer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
}

// Draws nothing when the painter cannot begin on the printer. Each page gets the heading row, its
// slice of body rows and a footer "page n of m".
void PaintPages(QPrinter& printer, const Table& t) {
  QPainter p;
  if (!p.begin(&printer)) return;
  // For example, a printer at 1200 dpi gives u = 12.5, so a 100 px template column becomes 1250
  // device units before column_scale is applied.
  const double u = printer.resolution() / 96.0;  // template pixels to device units
  // Only the size of the printable rectangle is taken, and drawing coordinates start at its
  // top-left corner.
  const QRectF area(QPointF(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
  const QFont body = PrintFont(9, false);
  const QFont head = PrintFont(9, true);
  const QFont title = PrintFont(15, true);
  const QFontMetricsF fm(body, &printer);
  const QFontMetricsF tm(title, &printer);

  PageMetrics m;
  // Width is given in template pixels because Paginate compares it with the table's pixel widths
  // to find column_scale; the heights stay in device units because they are compared only with
  // each other.
  m.width = area.width() / u;
  m.height = area.height();
  m.row_height = fm.height() * 1.7;
  m.title_height = tm.height() * 2.2;
  m.footer_height = fm.height() * 2;
  const Pagination pages = Paginate(t, m);

  std::vector<double> widths;
  double total = 0;
  // Each width is converted to device units and scaled to fit; total is the printed table's width.
  for (int w : t.widths) {
    widths.push_back(w * u * pages.column_scale);
    total += widths.back();
  }
  // Centres the table horizontally; for example, an area 9000 units wide and a total of 7000 give
  // left = 1000.
  const double left = (area.width() - total) / 2;
  const double pad = 4 * u;
  const int count = static_cast<int>(pages.pages.size());

  for (int n = 0; n < count; ++n) {
    // The painter starts on the first page, so a new page is needed only before the second and
    // later ones.
    if (n > 0) printer.newPage();
    // A table without headings comes from a report object without a template; Paginate still
    // yields a page, which is left blank.
    if (t.headings.empty()) continue;  // no template: a blank page
    double y = 0;
    // Only the first page carries the title, and its body rows start below the title band.
    if (n == 0) {
      p.setFont(title);
      p.drawText(QRectF(0, 0, area.width(), m.title_height), Qt::AlignCenter, ToQ(t.title));
      y = m.title_height;
    }
    // Draws one row at y and moves y down by a row: a grey fill for headings, the cell border,
    // then the text elided to the cell width less padding on both sides. A row with fewer texts
    // than columns leaves the missing cells empty.
    auto row = [&](const std::vector<std::string>& texts, bool heading) {
      double x = left;
      p.setFont(heading ? head : body);
      const QFontMetricsF metrics(heading ? head : body, &printer);
      for (size_t c = 0; c < widths.size(); ++c) {
        const QRectF cell(x, y, widths[c], m.row_height);
        if (heading) p.fillRect(cell, QColor(230, 230, 230));
        p.drawRect(cell);
        const QString text = metrics.elidedText(ToQ(c < texts.size() ? texts[c] : std::string()), Qt::ElideRight,
                                                std::max(0.0, widths[c] - 2 * pad));
        // Headings are always centred; body cells follow their column's alignment.
        p.drawText(cell.adjusted(pad, 0, -pad, 0), heading ? Qt::AlignCenter : AlignFor(t.aligns[c]), text);
        x += widths[c];
      }
      y += m.row_height;
    };
    // Half a template pixel thick, but never thinner than one device unit.
    p.setPen(QPen(Qt::black, std::max(1.0, u / 2)));
    row(t.headings, true);
    const PageSlice& slice = pages.pages[static_cast<size_t>(n)];
    for (int r = slice.first_row; r < slice.first_row + slice.row_count; ++r) {
      row(t.cells[static_cast<size_t>(r)], false);
    }
    p.setFont(body);
    // Page numbers are 1-based and the footer sits at the bottom of the printable area.
    p.drawText(QRectF(0, area.height() - m.footer_height, area.width(), m.footer_height), Qt::AlignCenter,
               ToQ(PageFooter(n + 1, count)));
  }
  p.end();
}

}  // namespace

// ---- ReportObject ------------------------------------------------------------

bool ReportObject::LoadFromFile(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path file(path);
  // The file must be regular and at most 64 KiB before it is opened.
  if (!std::filesystem::is_regular_file(file, ec) || ec) return false;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec || size > kMaxTemplateBytes) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::string text;
  // Reads one byte beyond the limit, so a file that grew after the size check yields 64 KiB + 1
  // bytes, which ParseTemplate refuses as too large.
  text.resize(kMaxTemplateBytes + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  std::optional<Template> t = ParseTemplate(text);
  if (!t) return false;
  // The object changes only after the text parses; old rows are dropped because they were made for
  // the previous template's columns.
  template_ = std::move(t);
  template_text_ = std::move(text);
  rows_.clear();
  return true;
}

void ReportObject::WriteMembers(plat::Stream* stream) const {
  // Writes nothing to a missing stream or to one whose error is already set. The order is the
  // template text, an int32 row count, then each row.
  if (stream == nullptr || stream->error != 0) return;
  plat::members::Write(*stream, template_ ? template_text_ : std::string());
  plat::members::Write(*stream, static_cast<int32_t>(rows_.size()));
  for (const auto& row : rows_) plat::members::Write(*stream, row);
}

// Reads into locals and commits only at the end, so any failure leaves the object unchanged.
void ReportObject::ReadMembers(plat::Stream* stream) {
  if (stream == nullptr || stream->error != 0) return;
  std::string text;
  plat::members::Read(*stream, text);
  int32_t count = 0;
  plat::members::Read(*stream, count);
  if (stream->error != 0) return;
  std::optional<Template> t;
  if (!text.empty()) t = ParseTemplate(text);
  const size_t columns = t ? t->columns.size() : 0;
  // Error -3 for template text that does not parse, a negative count, or rows without a template.
  if ((!text.empty() && !t) || count < 0 || (!t && count != 0)) {
    stream->error = -3;
    return;
  }
  Rows rows;
  for (int32_t i = 0; i < count; ++i) {
    std::vector<std::string> row;
    plat::members::Read(*stream, row);
    if (stream->error != 0) return;
    // Every row must hold exactly one text per template column; for example, a template with 3
    // columns refuses a row of 2 texts.
    if (row.size() != columns) {
      stream->error = -3;
      return;
    }
    rows.push_back(std::move(row));
  }
  template_ = std::move(t);
  template_text_ = std::move(text);
  rows_ = std::move(rows);
}

bool ReportObject::Records::LoadData(std::string_view text) {
  // Without a template there are no columns to read rows by. The rows are replaced only when the
  // text parses.
  if (!owner_->template_) return false;
  std::optional<Rows> rows = ParseReportData(text, *owner_->template_);
  if (!rows) return false;
  owner_->rows_ = std::move(*rows);
  return true;
}

int ReportObject::Records::RowCount() const { return static_cast<int>(owner_->rows_.size()); }

Table ReportObject::BuildTable() const { return template_ ? report::BuildTable(*template_, rows_) : Table{}; }

void ReportObject::PrintPreview(bool modal) {
  const Table table = BuildTable();
  const Orientation o = template_ ? template_->orientation : Orientation::kPortrait;
  // The printer is allocated on the heap and deleted when the dialog is destroyed, in both the
  // modal and the modeless case.
  auto* printer = new QPrinter(QPrinter::HighResolution);
  SetUpPrinter(*printer, table, o);
  auto* dialog = new QPrintPreviewDialog(printer, QApplication::activeWindow());
  dialog->setWindowTitle(QStringLiteral("打印预览"));
  QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
                   [table](QPrinter* pr) { PaintPages(*pr, table); });
  QObject::connect(dialog, &QObject::destroyed, [printer] { delete printer; });
  if (modal) {
    dialog->exec();
    delete dialog;
  } else {
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
  }
}

bool ReportObject::PrintToPdf(const std::string& path) const {
  const Table table = BuildTable();
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(ToQ(path));
  SetUpPrinter(printer, table, template_ ? template_->orientation : Orientation::kPortrait);
  PaintPages(printer, table);
  std::error_code ec;
  // Success is judged by the file having a non-zero size after painting.
  return std::filesystem::file_size(path, ec) > 0 && !ec;
}

// ---- ReportViewer --------------------------------------------------------------

namespace {

class ViewerWidget : public QFrame {
 public:
  // A frame holding a title label above a table; both stay hidden until Show fills them.
  explicit ViewerWidget(QWidget* parent) : QFrame(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    title = new QLabel(this);
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    QFont f = title->font();
    f.setBold(true);
    // A font sized in points reports a pixel size of -1, so the title gets 18 px in that case;
    // otherwise 1.5 times the pixel size.
    f.setPixelSize(f.pixelSize() > 0 ? f.pixelSize() * 3 / 2 : 18);
    title->setFont(f);
    table = new QTableWidget(this);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 8);
    table->horizontalHeader()->setHighlightSections(false);
    layout->addWidget(title);
    layout->addWidget(table, 1);
    title->hide();
    table->hide();
  }
  QLabel* title;
  QTableWidget* table;
};

}  // namespace

QWidget* ReportViewer::BuildNative(QWidget* parent) {
  // A new native window is a new viewer: nothing shown, nothing held.
  report_.reset();
  running_ = false;
  shown_ = Table{};
  return new ViewerWidget(parent);
}

void ReportViewer::ApplyNative(QWidget* w) {
  // Style 1 gives a plain box frame; style 0 gives no frame.
  static_cast<QFrame*>(w)->setFrameStyle(border_style_ == 1 ? (QFrame::Box | QFrame::Plain) : QFrame::NoFrame);
}

void ReportViewer::SetBorderStyle(int style) {
  // Any value other than 1 is stored as 0.
  border_style_ = style == 1 ? 1 : 0;
  if (native() != nullptr) ApplyNative(native());
}

void ReportViewer::SetReport(std::shared_ptr<ReportObject> report) { report_ = std::move(report); }

bool ReportViewer::Start() {
  // A report object without a template shows as an empty report.
  if (native() == nullptr || !report_) return false;
  // The table is built now and kept in shown_, so later changes to the report object appear only
  // at the next Start.
  shown_ = report_->BuildTable();
  Show(native());
  running_ = true;
  return true;
}

void ReportViewer::Show(QWidget* w) {
  auto* v = static_cast<ViewerWidget*>(w);
  v->title->setText(ToQ(shown_.title));
  v->title->setVisible(!shown_.title.empty());
  QTableWidget* t = v->table;
  // clear() drops the previous items and header items before the counts and items are set again.
  t->clear();
  t->setColumnCount(static_cast<int>(shown_.headings.size()));
  t->setRowCount(static_cast<int>(shown_.cells.size()));
  for (int c = 0; c < t->columnCount(); ++c) {
    t->setHorizontalHeaderItem(c, new QTableWidgetItem(ToQ(shown_.headings[static_cast<size_t>(c)])));
    t->setColumnWidth(c, shown_.widths[static_cast<size_t>(c)]);
  }
  for (int r = 0; r < t->rowCount(); ++r) {
    const auto& row = shown_.cells[static_cast<size_t>(r)];
    // A row shorter than the column count leaves its remaining cells without items.
    for (int c = 0; c < t->columnCount() && static_cast<size_t>(c) < row.size(); ++c) {
      auto* item = new QTableWidgetItem(ToQ(row[static_cast<size_t>(c)]));
      item->setTextAlignment(AlignFor(shown_.aligns[static_cast<size_t>(c)]));
      t->setItem(r, c, item);
    }
  }
  // Without headings (no template) the table stays hidden, so the viewer shows only an empty area.
  t->setVisible(!shown_.headings.empty());
}

}  // namespace report
