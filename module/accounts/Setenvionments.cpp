/*
 * Edits one stored text of name=value lines through four rows of paired combo boxes, a file box
 * and a sheet box in each. The constructor builds the controls, and FormCreate then loads the
 * stored text into FormatList and shows its values in the boxes. Rows() ties each pair of boxes to
 * its two line names, so loading, refilling and saving run over the same list. Changing a file box
 * refills the sheet box beside it. A change made while the dialog is visible enables OK, and
 * BtnOkClick copies the boxes into FormatList and writes the whole text back.
 */
#include "accounts/Setenvionments.h"

#include "frame/Launchers.h"
#include "frame/Templatesheets.h"

TSetEnvionment* _SetEnvionment = nullptr;

namespace ledgerformat {
// These strings are the names under which values are already saved. Changing one makes the dialog
// miss the value stored under the old name.
const char* const SettingKey = "ZELModule.LedgerFormat";
const char* const DetailedFileName = "DetailedLedger.FileName";
const char* const DetailedSheet = "DetailedLedger.Sheet";
const char* const StockFileName = "StockLedger.FileName";
const char* const StockSheet = "StockLedger.Sheet";
const char* const ColumnarFileName = "ColumnarLedger.FileName";
const char* const ColumnarSheet = "ColumnarLedger.Sheet";
const char* const GeneralFileName = "GeneralLedger.FileName";
const char* const GeneralSheet = "GeneralLedger.Sheet";
}  // namespace ledgerformat

namespace {

const char* const FileMask = "*.XLS";

TLabel* AddLabel(TComponent* owner, TWinControl* parent, const char* name, const char* caption, int left, int top) {
  TLabel* label = Create<TLabel>(owner);
  label->SetName(name);
  label->SetParent(parent);
  label->SetCaption(caption);
  label->SetLeft(left);
  label->SetTop(top);
  return label;
}

}  // namespace

// The constructor has to fill the box pointers before FormCreate runs, because FormCreate uses
// them through Rows() without testing for null.
TSetEnvionment::TSetEnvionment(TComponent* Owner) : TUserForm(Owner) {
  SetName("SetEnvionment");
  SetCaption("ZEL 财务模块");
  SetBorderStyle(bsDialog);
  SetBorderIcons({biSystemMenu});
  Position = poMainFormCenter;
  SetClientWidth(480);
  SetClientHeight(232);
  OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
  OnDestroy = [this](TObject* Sender) { FormDestroy(Sender); };

  PageControl = Create<TPageControl>(this);
  PageControl->SetName("PageControl");
  PageControl->SetParent(this);
  PageControl->SetBounds(8, 8, 464, 180);
  LedgerSheet = Create<TTabSheet>(this);
  LedgerSheet->SetName("LedgerSheet");
  LedgerSheet->SetPageControl(PageControl);
  LedgerSheet->SetCaption("帐薄格式文件");
  PageControl->SetActivePage(LedgerSheet);

  LabelKind = AddLabel(this, LedgerSheet, "LabelKind", "帐薄类型", 12, 12);
  LabelFile = AddLabel(this, LedgerSheet, "LabelFile", "格式文件", 120, 12);
  LabelSheet = AddLabel(this, LedgerSheet, "LabelSheet", "表格名称", 320, 12);

  // The sheet boxes share this handler. The file boxes get their own below, since they must also
  // refill the sheet box of their row.
  auto change = [this](TObject* Sender) { ComboBoxChange(Sender); };
  // Holds the addresses of the member pointers, so the loop can store each new control in its
  // member. Rows() cannot serve here: it copies the pointer values, which are still null at this
  // point.
  struct TRowDescription {
    const char* LabelName;
    const char* Caption;
    const char* FileName;
    const char* SheetName;
    TLabel** Label;
    TComboBox** File;
    TComboBox** Sheet;
  };
  const TRowDescription rows[] = {
      {"LabelDetailed", "三栏式明细帐", "DetailedFileName", "DetailedSheet", &LabelDetailed, &DetailedFileName,
       &DetailedSheet},
      {"LabelStock", "存货分类帐", "StockFileName", "StockSheet", &LabelStock, &StockFileName, &StockSheet},
      {"LabelColumnar", "多栏式明细帐", "ColumnarFileName", "ColumnarSheet", &LabelColumnar, &ColumnarFileName,
       &ColumnarSheet},
      {"LabelGeneral", "总帐", "GeneralFileName", "GeneralSheet", &LabelGeneral, &GeneralFileName, &GeneralSheet},
  };
  // Made row by row, file box before sheet box: that is the tab order.
  int top = 36;
  // The rows start at 36, 68, 100 and 132. Each label sits 3 lower than its boxes.
  for (const TRowDescription& row : rows) {
    *row.Label = AddLabel(this, LedgerSheet, row.LabelName, row.Caption, 12, top + 3);
    TComboBox* file = Create<TComboBox>(this);
    file->SetName(row.FileName);
    file->SetParent(LedgerSheet);
    file->SetStyle(csDropDownList);
    file->SetBounds(120, top, 190, 21);
    file->SetTabStop(true);
    // The row is found by comparing its file box with the sender. The sheets are refilled before
    // OK is enabled.
    file->OnChange = [this](TObject* Sender) {
      for (const TLedgerRow& r : Rows())
        if (r.File == Sender) FillSheets(r, true);
      ComboBoxChange(Sender);
    };
    *row.File = file;
    TComboBox* sheet = Create<TComboBox>(this);
    sheet->SetName(row.SheetName);
    sheet->SetParent(LedgerSheet);
    // Unlike the file box, this style accepts typed text, so a sheet can be named even when the
    // file yields no list.
    sheet->SetStyle(csDropDown);
    sheet->SetBounds(320, top, 128, 21);
    sheet->SetTabStop(true);
    sheet->SetText(AnsiString());
    sheet->OnChange = change;
    *row.Sheet = sheet;
    top += 32;
  }

  BtnOk = Create<TButton>(this);
  BtnOk->SetName("BtnOk");
  BtnOk->SetParent(this);
  BtnOk->SetCaption("确定");
  BtnOk->SetBounds(312, 198, 75, 25);
  BtnOk->SetTabStop(true);
  // OK stays disabled until ComboBoxChange sees a change in the visible dialog.
  BtnOk->SetEnabled(false);
  BtnOk->ModalResult = mrOk;
  BtnOk->OnClick = [this](TObject* Sender) { BtnOkClick(Sender); };
  BtnCancel = Create<TButton>(this);
  BtnCancel->SetName("BtnCancel");
  BtnCancel->SetParent(this);
  BtnCancel->SetCaption("取消");
  BtnCancel->SetBounds(396, 198, 75, 25);
  BtnCancel->SetTabStop(true);
  // Lets the Escape key act as a click on this button.
  BtnCancel->SetCancel(true);
  BtnCancel->ModalResult = mrCancel;
  BtnCancel->OnClick = [this](TObject* Sender) { BtnCancelClick(Sender); };
}

// Builds the list anew from the member pointers on each call, so it is of use only after the
// constructor has made the boxes. The alias is needed because the members and the line names are
// spelled alike: a plain DetailedFileName means the combo box here.
std::vector<TSetEnvionment::TLedgerRow> TSetEnvionment::Rows() const {
  namespace key = ledgerformat;
  return {
      {DetailedFileName, DetailedSheet, key::DetailedFileName, key::DetailedSheet},
      {StockFileName, StockSheet, key::StockFileName, key::StockSheet},
      {ColumnarFileName, ColumnarSheet, key::ColumnarFileName, key::ColumnarSheet},
      {GeneralFileName, GeneralSheet, key::GeneralFileName, key::GeneralSheet},
  };
}

void TSetEnvionment::FormCreate(TObject*) {
  // The files are listed once and the result is copied to the other three boxes, so the four offer
  // the same names in the same order.
  OnListFiles(DetailedFileName->Items(), FileMask);
  for (TComboBox* box : {StockFileName, ColumnarFileName, GeneralFileName})
    box->Items()->AddStrings(*DetailedFileName->Items());

  FormatList = std::make_unique<TStringList>();
  FormatList->SetText(OnReadSetting(ledgerformat::SettingKey, true));

  // The dialog is not visible yet, so filling the boxes leaves OK disabled.
  for (const TLedgerRow& row : Rows()) {
    // A missing line gives an empty text, which matches no listed file, so the index stays -1 and
    // nothing is selected. The comparison ignores case.
    AnsiString file = FormatList->Values(row.FileKey);
    int chosen = -1;
    for (int i = 0; i < row.File->Items()->Count() && chosen < 0; ++i)
      if (SameText(row.File->Items()->Strings(i), file)) chosen = i;
    // The file and the sheet text are both set before FillSheets, which reads the two boxes.
    row.File->SetItemIndex(chosen);
    row.Sheet->SetText(FormatList->Values(row.SheetKey));
    FillSheets(row, false);
  }
}

// The text of the sheet box is saved before its list is cleared and put back at the end. For a box
// holding "Sheet1" and a file with sheets "A" and "B", a user's change of file (proposeFirst true)
// puts "A" in the box, while loading (false) keeps "Sheet1". A file without sheets keeps the text
// in both cases.
void TSetEnvionment::FillSheets(const TLedgerRow& row, bool proposeFirst) {
  AnsiString typed = row.Sheet->Text();
  std::vector<AnsiString> sheets = TemplateSheetNames(this, row.File->Text());
  row.Sheet->Items()->Clear();
  bool listed = false;
  for (const AnsiString& name : sheets) {
    row.Sheet->Items()->Add(name);
    listed = listed || SameText(name, typed);
  }
  row.Sheet->SetText(proposeFirst && !listed && !sheets.empty() ? sheets.front() : typed);
}

void TSetEnvionment::FormDestroy(TObject*) { FormatList.reset(); }

// Nothing disables OK again, so a value changed and then changed back still counts as a change.
void TSetEnvionment::ComboBoxChange(TObject*) {
  if (Visible()) BtnOk->SetEnabled(true);
}

void TSetEnvionment::BtnOkClick(TObject*) {
  // An empty box removes its line; a name already present is rewritten where it stands.
  for (const TLedgerRow& row : Rows()) {
    FormatList->SetValue(row.FileKey, row.File->Text());
    FormatList->SetValue(row.SheetKey, row.Sheet->Text());
  }
  OnWriteSetting(ledgerformat::SettingKey, FormatList->Text(), true);
  // The button's modal result closes a modal dialog already.
  if (ModalResult == mrNone) Close();
}

// The modal result of the button ends a modal dialog; Close is for a dialog shown without one.
void TSetEnvionment::BtnCancelClick(TObject*) {
  if (ModalResult == mrNone) Close();
}

extern "C" TForm* SetEnvionmentForm(TComponent* Owner) { return LaunchModalScreen<TSetEnvionment>(Owner); }
