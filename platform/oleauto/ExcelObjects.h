#pragma once
// The automation objects of the spreadsheet application over XlsxBook: application, workbooks,
// workbook, sheets, sheet, range and border. Each answers its members by name (Spreadsheet.h lists
// them); a sheet, range or border of a workbook that has been closed raises EOleError.
#include <memory>
#include <vector>

#include "oleauto/Spreadsheet.h"
#include "oleauto/XlsxBook.h"

namespace excel {

class Application;
class Workbook;

// The layout of one sheet's print (SheetLayout.cpp).
std::vector<TSheetPage> LayoutSheet(const xlsx::Book& book, int sheetIndex);

class Sheet : public TAutomationObject, public std::enable_shared_from_this<Sheet> {
 public:
  Sheet(std::weak_ptr<Workbook> book, int index) : FBook(std::move(book)), Index(index) {}
  Variant GetProperty(const AnsiString& name, const std::vector<Variant>& args) override;
  void SetProperty(const AnsiString& name, const std::vector<Variant>& args, const Variant& value) override;
  Variant Invoke(const AnsiString& name, const std::vector<Variant>& args) override;

  std::shared_ptr<Workbook> Book() const;  // raises when the workbook is closed
  xlsx::Sheet& Data() const;
  Variant Cells(const std::vector<Variant>& args);
  Variant Range(const std::vector<Variant>& args);
  void PrintOut();

  std::weak_ptr<Workbook> FBook;
  int Index;
};

class Workbook : public TAutomationObject, public std::enable_shared_from_this<Workbook> {
 public:
  explicit Workbook(std::unique_ptr<xlsx::Book> book) : Data(std::move(book)) { Active = Data->FirstActiveSheet(); }
  Variant GetProperty(const AnsiString& name, const std::vector<Variant>& args) override;
  void SetProperty(const AnsiString& name, const std::vector<Variant>& args, const Variant& value) override;
  Variant Invoke(const AnsiString& name, const std::vector<Variant>& args) override;

  std::shared_ptr<Sheet> SheetAt(int index);  // 0-based
  // The sheet of that name (without regard to case); null when there is none.
  std::shared_ptr<Sheet> SheetNamed(const AnsiString& name);
  AnsiString Name() const;
  void Close();

  std::unique_ptr<xlsx::Book> Data;  // null once closed
  std::weak_ptr<Application> App;
  std::vector<std::shared_ptr<Sheet>> Sheets;
  int Active = 0;
  bool Saved = true;
};

class Application : public TAutomationObject, public std::enable_shared_from_this<Application> {
 public:
  Variant GetProperty(const AnsiString& name, const std::vector<Variant>& args) override;
  void SetProperty(const AnsiString& name, const std::vector<Variant>& args, const Variant& value) override;
  Variant Invoke(const AnsiString& name, const std::vector<Variant>& args) override;

  std::shared_ptr<Workbook> Open(const std::string& path);
  std::shared_ptr<Workbook> ActiveWorkbook() const;  // null when none is open
  void Quit();

  std::vector<std::shared_ptr<Workbook>> Books;  // in opening order; the last is active
};

// The application, workbook or sheet behind a variant; null when it holds none of them.
std::shared_ptr<Application> ApplicationOf(const Variant& v);
std::shared_ptr<Workbook> WorkbookOf(const Variant& v);  // an application's active workbook too
std::shared_ptr<Sheet> ActiveSheetOf(const Variant& v);

}  // namespace excel
