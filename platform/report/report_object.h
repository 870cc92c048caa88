#pragma once
// The report object: a template, the rows of the report data it was given, and
// the print preview of the pages they make. Created fresh for every template
// choice; a viewer shows it by shared ownership (viewer.h).
//
// Every call that fails (a file that is no template of our format, data that
// does not parse, data before a template) returns false and changes nothing.
// UI thread only.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/report/core.h"

namespace plat {
class Stream;
}

namespace report {

class ReportObject {
 public:
  // The record set of the detail grid: the rows the report shows.
  class Records {
   public:
    // Takes report data text (core.h) into the rows, replacing the previous
    // rows. The empty text gives no rows. False without a loaded template or
    // for text that is no report data.
    bool LoadData(std::string_view text);
    int RowCount() const;

   private:
    friend class ReportObject;
    explicit Records(ReportObject* owner) : owner_(owner) {}
    ReportObject* owner_;
  };
  class Grid {
   public:
    Records& Recordset() { return records_; }

   private:
    friend class ReportObject;
    explicit Grid(ReportObject* owner) : records_(owner) {}
    Records records_;
  };

  ReportObject() = default;
  ReportObject(const ReportObject&) = delete;
  ReportObject& operator=(const ReportObject&) = delete;

  // Loads the template file at path (at most 64 KiB, our format): the rows are
  // emptied. False, changing nothing, for a missing or unreadable file, a file
  // that is not regular, too large, or not a template.
  bool LoadFromFile(const std::string& path);
  bool Loaded() const { return template_.has_value(); }
  const std::optional<Template>& TemplateOf() const { return template_; }

  Grid& DetailGrid() { return grid_; }

  // The table the template and the rows make (an empty one without a template).
  Table BuildTable() const;

  // Opens the print preview (printing, and printing to a PDF file, through
  // Qt's print dialog). With modal true it returns when the preview closes.
  // Without a template the preview shows one blank page.
  void PrintPreview(bool modal);

  // Writes the pages into a PDF file; false when the file cannot be written.
  bool PrintToPdf(const std::string& path) const;

  // Member visitors: the template's text as loaded (empty without one), then the
  // rows. Reading takes a template that parses and rows that fit its columns, or
  // sets the stream's error and changes nothing.
  void WriteMembers(plat::Stream* stream) const;
  void ReadMembers(plat::Stream* stream);

 private:
  friend class Records;
  std::string template_text_;
  std::optional<Template> template_;
  Rows rows_;
  Grid grid_{this};
};

}  // namespace report
