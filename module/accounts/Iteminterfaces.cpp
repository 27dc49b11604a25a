/*
 * Lets the user put together a posting code from an account and, where the account keeps them, a
 * sub-item, a section and a currency, and turns such a code text into selections and back.
 * Creation loads the posting accounts with their flags; choosing an account refills the three
 * dependent lists from those flags and the database. One query object serves these reads, so each
 * closes it before setting its statement. The chosen codes are not stored apart but taken from the
 * captions, where the code stands before a blank.
 */
#include "accounts/Iteminterfaces.h"

#include "accounts/Codetexts.h"
#include "shared/Ledgerkinds.h"

using accounts::CodeOfCaption;

namespace {

// A text shorter than the prefix gives false.
bool BeginsWith(const AnsiString& text, const AnsiString& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The same image serves the plain and the selected state; -1 means no overlay image.
void AddEntry(TComboBoxEx* box, const AnsiString& caption, int image) {
  box->ItemsEx()->AddItem(caption, image, image, -1, 0, nullptr);
}

// The caption starts with the blank that follows the code in other captions, so its own code part
// is empty.
const char* const AllEntries = " [全部]";

}  // namespace

TItemInterface::TItemInterface(TComponent* Owner) : TForm(Owner) {
  SetName("ItemInterface");
  SetCaption("财务接口科目编码");
  SetBorderStyle(bsDialog);
  SetBorderIcons({biSystemMenu});
  Position = poMainFormCenter;
  SetClientWidth(330);
  SetClientHeight(170);
  OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
  OnDestroy = [this](TObject* Sender) { FormDestroy(Sender); };

  auto combo = [this](TCustomComboBox* box, const char* name, int top) {
    box->SetName(name);
    box->SetParent(this);
    box->SetBounds(80, top, 235, 22);
    box->SetTabStop(true);
  };
  ItemList = Create<TComboBox>(this);
  combo(ItemList, "ItemList", 12);
  ItemList->SetStyle(csDropDownList);
  ItemList->OnChange = [this](TObject* Sender) { ItemListChange(Sender); };
  Sub_Id = Create<TComboBoxEx>(this);
  combo(Sub_Id, "Sub_Id", 40);
  Sec_Id = Create<TComboBoxEx>(this);
  combo(Sec_Id, "Sec_Id", 68);
  Curr_Id = Create<TComboBoxEx>(this);
  combo(Curr_Id, "Curr_Id", 96);
  // The dependent boxes start disabled; FillCodeList enables one once it holds entries.
  for (TComboBoxEx* box : {Sub_Id, Sec_Id, Curr_Id}) {
    box->SetStyle(csExDropDownList);
    box->SetEnabled(false);
    box->OnChange = [this](TObject* Sender) { SubItemChange(Sender); };
  }

  auto label = [this](const char* name, const char* caption, int top) {
    TLabel* l = Create<TLabel>(this);
    l->SetName(name);
    l->SetParent(this);
    l->SetCaption(caption);
    l->SetBounds(12, top + 4, 64, 14);
    return l;
  };
  LabelCurrency = label("LabelCurrency", "币种:", 96);
  LabelSection = label("LabelSection", "分类:", 68);
  LabelSubItem = label("LabelSubItem", "明细科目:", 40);
  LabelItem = label("LabelItem", "会计科目:", 12);

  BtnOk = Create<TButton>(this);
  BtnOk->SetName("BtnOk");
  BtnOk->SetParent(this);
  BtnOk->SetCaption("确定");
  BtnOk->SetBounds(150, 132, 75, 25);
  BtnOk->ModalResult = mrOk;
  BtnOk->SetDefault(true);
  BtnOk->SetEnabled(false);
  BtnCancel = Create<TButton>(this);
  BtnCancel->SetName("BtnCancel");
  BtnCancel->SetParent(this);
  BtnCancel->SetCaption("取消");
  BtnCancel->SetBounds(240, 132, 75, 25);
  BtnCancel->ModalResult = mrCancel;
  BtnCancel->SetCancel(true);

  ADOQuery = Create<TADOQuery>(this);
  ADOQuery->SetName("ADOQuery");
}

// Images, connection and the opening of data sets come from the owner, so an owner of another
// kind, or none, raises here instead of failing later on a null pointer.
TUserForm* TItemInterface::Host() const {
  auto* host = dynamic_cast<TUserForm*>(Owner());
  if (!host) throw EInvalidOperation("The posting-code dialog needs a screen with host services as its owner");
  return host;
}

void TItemInterface::FormCreate(TObject*) {
  TUserForm* host = Host();
  // FillCodeList reads this at each filling, so a caller that wants posting entries alone must set
  // it after creation and before an account is chosen.
  PostingOnly = false;
  for (TComboBoxEx* box : {Sub_Id, Sec_Id, Curr_Id}) box->SetImages(host->OnGetImages());
  FolderImage = host->OnGetImageIndex("Folder");
  ItemImage = host->OnGetImageIndex("Item");
  ADOQuery->SetConnectionString(host->OnGetConnection());
  host->OnApplyStyle(ItemList);

  ADOQuery->Close();
  ADOQuery->SQL()->Clear();
  ADOQuery->SQL()->Add("SELECT * FROM QM_A_ITEM");
  ADOQuery->SQL()->Add("WHERE Inc = " + IntToStr(host->OnGetInc()));
  ADOQuery->SQL()->Add("AND IsClass = 0");
  ADOQuery->SQL()->Add("ORDER BY Id");
  ItemList->Items()->Clear();
  // Made before the query is opened, so that after a failed open the flag list exists and is
  // merely empty.
  AccountFlags = std::make_unique<TStringList>();
  if (!host->OnOpenDataSet(ADOQuery)) return;
  for (ADOQuery->First(); !ADOQuery->Eof(); ADOQuery->Next()) {
    AnsiString id = ADOQuery->FieldByName("Id")->AsString();
    ItemList->Items()->Add(id + " " + ADOQuery->FieldByName("Name")->AsString());
    // Three name=value lines per account: account 1001 with sub-items but no sections gets
    // 1001.SubItem=1 and 1001.Section=0.
    AccountFlags->Add(id + ".Ledger=" + ADOQuery->FieldByName("Ledger")->AsString());
    AccountFlags->Add(id + ".SubItem=" + (host->OnFieldAsBool(ADOQuery->FieldByName("IsSub")) ? "1" : "0"));
    AccountFlags->Add(id + ".Section=" + (host->OnFieldAsBool(ADOQuery->FieldByName("IsSec")) ? "1" : "0"));
  }
  ADOQuery->Close();
}

void TItemInterface::FormDestroy(TObject*) { AccountFlags.reset(); }

void TItemInterface::ItemListChange(TObject*) {
  AnsiString code = CodeOfCaption(ItemList->Text());
  FillCodeList(Sub_Id, code, "QM_A_SUBITEM");
  FillCodeList(Sec_Id, code, "QM_A_SECTION");
  FillCodeList(Curr_Id, code, "QM_A_CURRENCY");
  // Before the dialog is shown the button keeps its state, so a code preset by SetCoding leaves it
  // disabled until the user changes a box.
  if (Visible()) BtnOk->SetEnabled(ItemList->ItemIndex() >= 0);
}

AnsiString TItemInterface::SelectedCaption(TComboBoxEx* box) {
  int index = box->ItemIndex();
  return index >= 0 && index < box->Items()->Count() ? box->Items()->Strings(index) : AnsiString();
}

// Refills one dependent list for `account`. A list the account does not use stays empty and
// disabled, without a selection.
void TItemInterface::FillCodeList(TComboBoxEx* box, const AnsiString& account, const char* table) {
  TUserForm* host = Host();
  // " [全部]" always heads the list, so the first-entry rule below keeps that choice too.
  AnsiString prev = SelectedCaption(box);
  box->SetItemIndex(-1);
  box->ItemsEx()->Clear();

  auto flag = [this, &account](const char* name) {
    // A missing line, or no flag list at all, gives an empty text and so 0.
    return StrToIntDef(AccountFlags ? AccountFlags->Values(account + name) : AnsiString(), 0);
  };
  bool used = false;
  // Currencies are not tied to an account, so their query has neither the :Item condition nor a
  // value to bind.
  bool byAccount = box != Curr_Id;
  if (box == Sub_Id) {
    used = flag(".SubItem") != 0;
  } else if (box == Sec_Id) {
    used = flag(".Section") != 0;
  } else {
    int kind = flag(".Ledger");
    used = KeepsCurrency(kind);
  }

  if (used) {
    ADOQuery->Close();
    ADOQuery->SQL()->Clear();
    ADOQuery->SQL()->Add(AnsiString("SELECT * FROM ") + table);
    ADOQuery->SQL()->Add("WHERE Inc = " + IntToStr(host->OnGetInc()));
    if (byAccount) ADOQuery->SQL()->Add("AND Item = :Item");
    if (PostingOnly) ADOQuery->SQL()->Add("AND IsClass = 0");
    ADOQuery->SQL()->Add("ORDER BY Id");
    if (byAccount) ADOQuery->Parameters()->ParamByName("Item")->Value = account;
    if (host->OnOpenDataSet(ADOQuery)) {
      // Added before the rows so that it becomes entry 0, the default below. Two rows thus give
      // three entries; a single row stands alone, as an entry for all would add no choice.
      if (ADOQuery->RecordCount() > 1 && !PostingOnly) AddEntry(box, AllEntries, FolderImage);
      for (ADOQuery->First(); !ADOQuery->Eof(); ADOQuery->Next()) {
        AnsiString caption = ADOQuery->FieldByName("Id")->AsString() + " " + ADOQuery->FieldByName("Name")->AsString();
        AddEntry(box, caption, host->OnFieldAsBool(ADOQuery->FieldByName("IsClass")) ? FolderImage : ItemImage);
        // The entry just added is the last one. Code and name must both match, so a choice
        // survives a change of account when the new list has the same caption.
        if (caption == prev) box->SetItemIndex(box->Items()->Count() - 1);
      }
      ADOQuery->Close();
    }
  }

  int count = box->Items()->Count();
  box->SetEnabled(count > 0);
  if (count > 0 && box->ItemIndex() < 0) box->SetItemIndex(0);
  host->OnApplyStyle(box);
}

void TItemInterface::SubItemChange(TObject*) { BtnOk->SetEnabled(true); }

// The blank after the code keeps a short code from matching a longer one: "01 " finds "01 Rent"
// but not "012 Fuel". A code that is not listed leaves the selection as it was.
void TItemInterface::SelectByCode(TComboBoxEx* box, const AnsiString& code) {
  // An empty code would search for a single blank and hit the entry for all.
  if (code.IsEmpty()) return;
  for (int i = 0; i < box->Items()->Count(); ++i)
    if (BeginsWith(box->Items()->Strings(i), code + " ")) {
      box->SetItemIndex(i);
      return;
    }
}

void TItemInterface::SetCoding(AnsiString code) {
  accounts::TPostingCode parts = accounts::ReadPostingCode(code);
  for (int i = 0; i < ItemList->Items()->Count(); ++i)
    if (BeginsWith(ItemList->Items()->Strings(i), parts.Item + " ")) {
      ItemList->SetItemIndex(i);
      // Setting ItemIndex from code raises no OnChange, so the dependent lists must be filled
      // here, before their codes are searched below.
      ItemListChange(ItemList);
      break;
    }
  SelectByCode(Sub_Id, parts.Sub_Id);
  SelectByCode(Sec_Id, parts.Sec_Id);
  SelectByCode(Curr_Id, parts.Curr_Id);
}

// The counterpart of SetCoding; a box without a selection contributes an empty caption.
AnsiString TItemInterface::GetCoding() {
  accounts::TPostingCode parts;
  parts.Item = CodeOfCaption(ItemList->Text());
  parts.Sub_Id = CodeOfCaption(SelectedCaption(Sub_Id));
  parts.Sec_Id = CodeOfCaption(SelectedCaption(Sec_Id));
  parts.Curr_Id = CodeOfCaption(SelectedCaption(Curr_Id));
  return accounts::PostingCodeText(parts);
}
