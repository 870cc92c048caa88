#pragma once
// The report viewer: a control that shows the table of a report object.
// It is fresh at each creation of its native window (no report, not running).
// Stop keeps the drawn table on screen until the next Start. UI thread only.

#include <memory>

#include "platform/report/report_object.h"
#include "platform/ui/window.h"

namespace report {

class ReportViewer : public plat::PlatformClass<ReportViewer, plat::ui::Control> {
 public:
  static constexpr const char kClassName[] = "report::ReportViewer";

  // 0 no border, 1 a single-line border (stored and applied).
  void SetBorderStyle(int style);
  int BorderStyle() const { return border_style_; }

  // The report object shown at the next Start (shared with its owner).
  void SetReport(std::shared_ptr<ReportObject> report);
  const std::shared_ptr<ReportObject>& Report() const { return report_; }

  // Builds the table of the report object and shows it (nothing but an empty
  // area for a report object without a template); false (nothing changed)
  // without a native window or a report object.
  bool Start();
  bool Running() const { return running_; }
  void Stop() { running_ = false; }

  // The table on screen (headings and cells as shown).
  const Table& Shown() const { return shown_; }

 protected:
  QWidget* BuildNative(QWidget* parent) override;
  void ApplyNative(QWidget* w) override;

 private:
  void Show(QWidget* w);
  int border_style_ = 0;
  std::shared_ptr<ReportObject> report_;
  bool running_ = false;
  Table shown_;
};

}  // namespace report
