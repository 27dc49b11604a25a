#pragma once
// The base form of every screen of the module and the whole contract with the host: the host fills
// the 43 service fields while the screen is being created (in its main form's OnCreate), and drives
// the screen through the eleven toolbar commands.
#include <functional>

#include "db/FieldDefs.h"
#include "rtl/AnsiString.h"
#include "rtl/Variant.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "winapi/Library.h"

class TImageList;
class TThread;
class TStrings;
class TField;
class TCustomADODataSet;
class TADOQuery;

// The host toolbar's buttons, in the order of the commands; tbUserButton is a button that a
// screen handed to the host itself and has no command.
enum TUserToolBar {
  tbOpen,
  tbSave,
  tbErase,
  tbRefresh,
  tbAppend,
  tbInsert,
  tbCancel,
  tbDelete,
  tbPrinter,
  tbPreview,
  tbFont,
  tbUserButton,
};

// The entries of the user's colour scheme.
enum TUserColor {
  ucEnableFore,
  ucEnableBack,
  ucReadonlyFore,
  ucReadonlyBack,
  ucDisableFore,
  ucDisableBack,
  ucErrorFore,
  ucErrorBack,
  ucTotalFore,
  ucTotalBack,
  ucGridBack,
};

// A worker procedure bound to its object: the thread that runs it and a pointer passed through.
using TThreadProcedure = std::function<void(TThread* AThread, void* APointer)>;

// The host's record of a screen. The module reads Title only; the rest is the host's.
struct TUserEntry {
  AnsiString Title;
  AnsiString Key;     // the menu key of the screen
  AnsiString Export;  // the launcher that opens it
};

class TUserForm : public TForm {
 public:
  explicit TUserForm(TComponent* AOwner);

  // Host services, in the host's declared order. The OnReservedN places are the host's; the
  // module never calls them.
  std::function<TColor(TUserColor Color)> OnGetColor;
  std::function<TImageList*()> OnGetImages;
  std::function<int(const AnsiString& Name)> OnGetImageIndex;
  std::function<TUserEntry*(TObject* Sender)> OnGetEntry;
  std::function<void(TControl* Control)> OnAddUserButton;
  std::function<void(TObject* Sender, TUserToolBar Button, bool Enabled)> OnToolButton;
  std::function<void()> OnReserved7;
  std::function<void(TObject* Sender, int Step)> OnProgress;
  std::function<void(TControl* Control)> OnApplyStyle;
  std::function<int()> OnGetInc;
  std::function<AnsiString()> OnGetSubtitle;
  std::function<AnsiString(bool Value)> OnGetIncList;
  std::function<AnsiString()> OnGetLogonName;
  std::function<bool(TObject* Sender, const AnsiString& Right, const AnsiString& Caption)> OnCheckRight;
  std::function<void(TObject* Sender, const AnsiString& Message)> OnShowError;
  std::function<void()> OnReserved16;
  std::function<AnsiString(int Index)> OnGetTitle;
  std::function<void()> OnReserved18;
  std::function<void()> OnReserved19;
  std::function<AnsiString()> OnGetConnection;
  std::function<AnsiString()> OnGetDatabaseKind;
  std::function<bool(const AnsiString& TableName)> OnTableExists;
  std::function<bool(TCustomADODataSet* DataSet)> OnOpenDataSet;
  std::function<void()> OnReserved24;
  std::function<AnsiString(TFieldType FieldType)> OnGetFieldTypeName;
  std::function<bool(TField* Field)> OnFieldAsBool;
  std::function<void()> OnReserved27;
  std::function<void()> OnReserved28;
  std::function<AnsiString(const AnsiString& Key, bool Module)> OnReadSetting;
  std::function<void(const AnsiString& Key, const AnsiString& Value, bool Module)> OnWriteSetting;
  std::function<int(TADOQuery* Query, const AnsiString& TableName, const AnsiString& KeyField,
                    const AnsiString& Caption)>
      OnSelectInc;
  std::function<void()> OnReserved32;
  std::function<void(TObject* Sender, void* Pointer, TThreadProcedure Procedure)> OnRunThread;
  std::function<bool(int Count)> OnLoopStep;
  std::function<void()> OnReserved35;
  std::function<bool(const AnsiString& FileName)> OnCheckTemplate;
  std::function<HMODULE(const AnsiString& FileName)> OnLoadLibrary;
  std::function<void(TStrings* List, const AnsiString& Mask)> OnListFiles;
  std::function<void(TStrings* List, const AnsiString& FunctionName)> OnListModules;
  std::function<void(TWinControl* Control, const AnsiString& Title, const AnsiString& Subtitle, bool Preview)>
      OnPrintGrid;
  std::function<Variant(const AnsiString& FileName, const AnsiString& Sheet)> OnOpenExcel;
  std::function<void()> OnExcelPreview;
  std::function<void()> OnExcelClose;

  // The toolbar commands; empty here, each screen overrides those it serves.
  virtual void OpenClick() {}
  virtual void SaveClick() {}
  virtual void EraseClick() {}
  virtual void RefreshClick() {}
  virtual void AppendClick() {}
  virtual void InsertClick() {}
  virtual void CancelClick() {}
  virtual void DeleteClick() {}
  virtual void PrinterClick() {}
  virtual void PreviewClick() {}
  virtual void FontClick() {}

  virtual int Version();

  // Why the user may not run a command that needs `Right`, asked with `Caption` as at creation
  // ("没有记帐的权限 (Keep)"), or empty when they may. A command that writes asks the host when it
  // runs, so that a right withdrawn meanwhile counts and so does a call that no button offered.
  AnsiString MissingRight(const AnsiString& Right, const AnsiString& Caption);

 protected:
  // Runs the host's hook (the OnCreate of an MDI main form), then the screen's own OnCreate.
  void DoCreate() override;
};

extern TUserForm* _UserForm;
