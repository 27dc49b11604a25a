/*
 * Keeps a code screen's tree, rows and messages in step. A refused row, whether stopped by a check
 * or by the server, ends in TellRowNotStored, which shows a box or, during CopyRowsFrom, adds the
 * text to a list that is shown once at the end. Two private fields steer this and are set just for
 * the length of a call: FCopyRefusals during a copy, FGivingUp while StorePendingRow posts. The
 * tree functions recognise a node by the code at the start of its text.
 */
#include "accounts/Codescreens.h"

#include <algorithm>

#include "accounts/Codetexts.h"
#include "rtl/CodePage.h"
#include "shared/Gridcolumns.h"
#include "vcl/Application.h"

namespace accounts {

void TCodeScreen::ItemTreeCollapsed(TObject*, TTreeNode* Node) { SetNodeImage(Node, FolderImage); }

// The image of an open folder must directly follow "Folder" in the host's list, since just the
// closed one's index is asked for.
void TCodeScreen::ItemTreeExpanded(TObject*, TTreeNode* Node) { SetNodeImage(Node, FolderImage + 1); }

// Call this before making nodes: the three indexes are 0 until then, and nodes are given their
// values, not a link to them.
void TCodeScreen::LoadTreeImages(TTreeView* tree) {
  FolderImage = OnGetImageIndex("Folder");
  ItemImage = OnGetImageIndex("Item");
  StateImage = OnGetImageIndex("State");
  tree->SetImages(OnGetImages());
  tree->SetStateImages(OnGetImages());
}

void TCodeScreen::MarkCurrentNode(TTreeNode* node) {
  // Clearing comes first, so marking the same node twice leaves it marked. CurrentNode must be
  // null or a node that still exists.
  if (CurrentNode) CurrentNode->SetStateIndex(-1);
  CurrentNode = node;
  node->SetStateIndex(StateImage);
}

void TCodeScreen::Tool(TUserToolBar button, bool enabled) { OnToolButton(this, button, enabled); }

void TCodeScreen::ConnectTables(std::initializer_list<TCustomADODataSet*> tables) {
  // A table that has either a connection or a connection string keeps it.
  for (TCustomADODataSet* table : tables)
    if (!table->Connection() && table->ConnectionString().IsEmpty()) table->SetConnectionString(OnGetConnection());
}

const char* const ReferencedMessage = "记录已被引用, 不能删除!!!";

void ShowReferencedMessage(const AnsiString& caption) {
  Application->MessageBox(ReferencedMessage, caption, MB_OK | MB_ICONWARNING);
}

TColumnEh* AddFlagColumn(TDBGridEh* grid, const char* field, const char* title, int width) {
  TColumnEh* column = AddColumn(grid, field, title, {.Width = width});
  column->SetCheckboxes(true);
  column->SetReadOnly(true);
  return column;
}

bool Editing(const TDataSet* dataSet) {
  return dataSet && (dataSet->State() == dsEdit || dataSet->State() == dsInsert);
}

void SetNodeImage(TTreeNode* node, int image) {
  node->SetImageIndex(image);
  node->SetSelectedIndex(image);
}

TTreeNode* FindCodeNode(TTreeNode* root, const AnsiString& code) {
  for (TTreeNode* node = root->getFirstChild(); node; node = node->getNextSibling())
    if (CodeOfCaption(node->Text()) == code) return node;
  return nullptr;
}

TTreeNode* PlaceCodeNode(TTreeView* tree, TTreeNode* root, const AnsiString& code, const AnsiString& text, int image) {
  for (TTreeNode* node = root->getFirstChild(); node; node = node->getNextSibling()) {
    AnsiString nodeCode = CodeOfCaption(node->Text());
    if (nodeCode == code) {
      node->SetText(text);
      return node;
    }
    // Stopping at the first greater code relies on the children being in code order already. With
    // 100 and 300 present, 200 goes before 300, while 400 runs off the end and is added last.
    if (nodeCode > code) {
      TTreeNode* placed = tree->Items()->Insert(node, text);
      SetNodeImage(placed, image);
      return placed;
    }
  }
  TTreeNode* placed = tree->Items()->AddChild(root, text);
  SetNodeImage(placed, image);
  return placed;
}

int CopyRows(TDataSet* source, TDataSet* target, const std::vector<AnsiString>& skipped) {
  int stored = 0;
  for (source->First(); !source->Eof(); source->Next()) {
    // Each row has its own try, so a refusal in Insert, SetValue or Post costs that row alone. The
    // Cancel in the handler takes the target out of its insert state before the next row begins.
    try {
      target->Insert();
      bool copied = false;
      for (const auto& field : *source->Fields()) {
        AnsiString name = field->FieldName().UpperCase();
        // The field name is in upper case by now, so an entry of `skipped` in lower case would
        // match nothing.
        if (std::find(skipped.begin(), skipped.end(), name) != skipped.end()) continue;
        if (TField* into = target->FindField(field->FieldName())) {
          into->SetValue(field->Value());
          copied = true;
        }
      }
      if (copied) {
        target->Post();
        ++stored;
      } else {
        target->Cancel();
      }
    } catch (const std::exception&) {
      // A row that cannot be stored (a code that exists already, a refused value) is skipped;
      // the screen's handlers have noted why.
      if (Editing(target)) target->Cancel();
    }
  }
  return stored;
}

// The first fault found is the one told: a text of blanks is reported as empty, "1 2" as
// containing a blank. A code exactly `width` wide passes.
AnsiString CodeFault(const AnsiString& code, int width) {
  if (code.Trim().IsEmpty()) return "代码不能为空";
  if (code.Pos(" ") > 0) return "代码中不能有空格";
  if (HasControlCharacter(code)) return "代码中不能有控制字符";
  if (AnsiWidth(code) > width) return TooWideText(width);
  return AnsiString();
}

AnsiString TooWideText(int width) { return "代码太长, 最多 " + IntToStr(width) + " 位"; }

void TCodeScreen::TellRowNotStored(TDataSet* dataSet, const AnsiString& reason) {
  TField* id = dataSet->FindField("Id");
  AnsiString code = id ? id->AsString() : AnsiString();
  // With Id 100 the text begins "记录 100 没有保存: "; without an Id field or value the code is left
  // out.
  AnsiString text = (code.IsEmpty() ? AnsiString("记录") : "记录 " + code) + " 没有保存: " + reason;
  if (FGivingUp) text += "\r\n\r\n该记录已经取消.";
  if (FCopyRefusals) {
    FCopyRefusals->push_back(text);
    return;
  }
  Application->MessageBox(text, Caption(), MB_OK | MB_ICONWARNING);
}

void TCodeScreen::RefuseRow(TDataSet* dataSet, const AnsiString& reason) {
  TellRowNotStored(dataSet, reason);
  // Abort throws, so the checks after a RefuseRow call do not run and the user gets one reason for
  // each attempt.
  Abort();
}

bool TCodeScreen::StorePendingRow(TDataSet* dataSet) {
  // Nothing to store counts as success.
  if (!dataSet || !dataSet->Active() || !Editing(dataSet)) return true;
  // Set before Post because the refusal text is made inside it, by the table's event handlers.
  // Both ways out reset it, or a later refusal would wrongly say that the row was cancelled.
  FGivingUp = true;
  try {
    dataSet->Post();
    FGivingUp = false;
    return true;
  } catch (const std::exception&) {
    FGivingUp = false;
    dataSet->Cancel();
    return false;
  }
}

void TCodeScreen::RowNotStored(TDataSet* dataSet, const EDatabaseError& error) {
  // The servers' words for a key that is taken; any other refusal in the data layer's own text.
  AnsiString text = error.Message;
  // Pos counts from 1 and gives 0 for no match, so the words are found anywhere in the message,
  // also at its start.
  bool taken = text.Pos("UNIQUE constraint failed") > 0 || text.Pos("duplicate key value") > 0;
  TellRowNotStored(dataSet, taken ? AnsiString("代码已经存在") : text);
}

void TCodeScreen::CopyRowsFrom(TDataSet* source, TDataSet* target, const std::vector<AnsiString>& skipped) {
  std::vector<AnsiString> refusals;
  // Points at a local list, so it must be null again on every way out; a later refusal would
  // otherwise write into a destroyed vector.
  FCopyRefusals = &refusals;
  try {
    CopyRows(source, target, skipped);
  } catch (...) {
    FCopyRefusals = nullptr;
    throw;
  }
  FCopyRefusals = nullptr;
  if (refusals.empty()) return;
  AnsiString text = IntToStr(static_cast<int>(refusals.size())) + " 条记录没有复制:";
  for (const AnsiString& line : refusals) text += "\n" + line;
  Application->MessageBox(text, Caption(), MB_OK | MB_ICONWARNING);
}

void TCodeScreen::RefuseRowWithoutRight(TDataSet* dataSet) {
  if (AnsiString why = ChangeRefusal(dataSet); !why.IsEmpty()) RefuseRow(dataSet, why);
}

// For commands outside a post: it shows the reason and returns, where RefuseRowWithoutRight throws
// to stop the post.
bool TCodeScreen::MayChange(TDataSet* dataSet) {
  AnsiString why = ChangeRefusal(dataSet);
  if (why.IsEmpty()) return true;
  Application->MessageBox(why, Caption(), MB_OK | MB_ICONWARNING);
  return false;
}

void TTypedCodeWatch::Watch(TColumnEh* column, int width) {
  // The handler keeps `this`, so the watch must stay alive and in place for as long as the column
  // can call it.
  column->OnUpdateData = [this, column, width](TObject*, AnsiString& Text, Variant&, bool&, bool&) {
    TField* field = column->Field();
    if (!field) return;
    const TDataSet* ds = field->DataSet();
    // Forgetting first makes the last typing count and keeps a data set from being listed twice:
    // with width 4, a text 5 wide sets the mark and a retyped one 3 wide clears it. The mark
    // belongs to the data set, not to the column.
    Forget(ds);
    if (AnsiWidth(Text) > width) FTooWide.push_back(ds);
  };
}

bool TTypedCodeWatch::TooWide(const TDataSet* dataSet) const {
  return std::find(FTooWide.begin(), FTooWide.end(), dataSet) != FTooWide.end();
}

void TTypedCodeWatch::Forget(const TDataSet* dataSet) {
  FTooWide.erase(std::remove(FTooWide.begin(), FTooWide.end(), dataSet), FTooWide.end());
}

}  // namespace accounts
