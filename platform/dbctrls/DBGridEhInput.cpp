// TDBGridEh: the user's input. Moves, typing, the edit button, check boxes and the keys, each with
// the permissions of ReadOnly, dgEditing and AllowedOperations.
#include <algorithm>

#include "dbctrls/DBGridEh.h"
#include "rtl/Exceptions.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

namespace {

// Start of the last character of a UTF-8 text.
size_t LastCharStart(const AnsiString& text) {
  // Walks back over UTF-8 continuation bytes, which have the form 10xxxxxx, until it meets a byte
  // that starts a character. For the two bytes C3 A9, A9 masks to 0x80 and is passed over, C3
  // masks to 0xC0 and stops the loop at 0. An empty text gives 0.
  size_t i = text.size();
  while (i > 0) {
    --i;
    if ((static_cast<unsigned char>(text.At0(i)) & 0xC0) != 0x80) break;
  }
  return i;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Permissions

bool TDBGridEh::CanModifyData() const {
  return Active() && !FReadOnly && FOptions.Contains(dgEditing) && DataSet()->CanModify();
}

bool TDBGridEh::CanAppendByUser() const { return CanModifyData() && AllowedOperations.Contains(alopAppendEh); }
bool TDBGridEh::CanInsertByUser() const { return CanModifyData() && AllowedOperations.Contains(alopInsertEh); }
bool TDBGridEh::CanDeleteByUser() const { return CanModifyData() && AllowedOperations.Contains(alopDeleteEh); }

// Judges the column alone and accepts null. Whether the present record may be changed is decided
// in CanEditCell.
bool TDBGridEh::CanEditColumn(const TColumnEh* column) const {
  if (!column || !CanModifyData() || !column->Visible() || column->ReadOnly()) return false;
  TField* field = column->Field();
  return field && !field->ReadOnly;
}

// A record already in edit or insert state passes without a look at AllowedOperations. An empty
// data set needs the right to append or insert, because there is no record to update. Otherwise
// both alopUpdateEh and AutoEdit are needed.
bool TDBGridEh::CanEditCell(int dataCol) const {
  if (dataCol < 0 || dataCol >= FColumns->Count() || !CanEditColumn(FColumns->Items(dataCol))) return false;
  TDataSet* ds = DataSet();
  if (ds->State() == dsEdit || ds->State() == dsInsert) return true;
  if (ds->IsEmpty()) return AllowedOperations.Contains(alopAppendEh) || AllowedOperations.Contains(alopInsertEh);
  return AllowedOperations.Contains(alopUpdateEh) && DataSource()->AutoEdit;
}

// Expects a data set to be there, so callers check their permissions first. With no records it
// starts a new one, and appending wins where both operations are allowed. AutoEdit is not asked
// here, only in CanEditCell.
bool TDBGridEh::BeginEdit() {
  TDataSet* ds = DataSet();
  if (ds->State() == dsEdit || ds->State() == dsInsert) return true;
  if (ds->IsEmpty()) {
    if (AllowedOperations.Contains(alopAppendEh))
      ds->Append();
    else if (AllowedOperations.Contains(alopInsertEh))
      ds->Insert();
    else
      return false;
    return FDataLink->Editing();
  }
  if (!AllowedOperations.Contains(alopUpdateEh)) return false;
  return FDataLink->Edit();
}

// ---------------------------------------------------------------------------------------------
// Writing a cell

bool TDBGridEh::WriteValue(TColumnEh* column, AnsiString text, Variant value, bool useText) {
  TComponentWatch watch(this);
  bool handled = false;
  bool committing = FCommitting;
  // The old value is kept and put back, not simply set to false, so a write started from inside a
  // handler leaves the flag standing for the outer one. Both exits restore it only while the grid
  // is alive, because the flag is a member.
  FCommitting = true;
  try {
    if (column->OnUpdateData) {
      // The handler is copied before the call, so it can be replaced or cleared on the column
      // while it runs.
      TColCellUpdateDataEventEh handler = column->OnUpdateData;
      handler(column, text, value, useText, handled);
    }
    if (watch.Alive() && !handled && Active()) {
      // The handler may have posted the record; the value goes into it all the same.
      if (!FDataLink->Editing() && !BeginEdit()) handled = true;
      TField* field = column->Field();
      if (!handled && field) {
        if (useText)
          field->SetText(text);
        else
          field->SetValue(value);
      }
    }
  } catch (...) {
    if (watch.Alive()) FCommitting = committing;
    throw;
  }
  if (watch.Alive()) FCommitting = committing;
  return true;
}

// Turns the typed text into what the field stores. It starts the edit itself when needed, and
// gives up if BeginEdit refuses or the grid is destroyed on the way.
bool TDBGridEh::WriteCell(TColumnEh* column, const AnsiString& text) {
  if (!CanEditColumn(column)) return false;
  TComponentWatch watch(this);
  if (!FDataLink->Editing()) {
    if (!BeginEdit() || !watch.Alive()) return false;
  }
  Variant value = text.IsEmpty() ? Variant::Null() : Variant(text);
  bool useText = true;
  // With keys, the text is looked up in the pick list and the key at the same index is stored. For
  // picks Open, Closed and keys O, C, the text Closed has index 1 and stores C. A text that is not
  // in the list, or has no key at its index, stores Null.
  if (column->KeyList()->Count() > 0) {
    int i = column->PickList()->IndexOf(text);
    value = i >= 0 && i < column->KeyList()->Count() ? Variant(column->KeyList()->Strings(i)) : Variant::Null();
    useText = false;
  }
  return WriteValue(column, text, value, useText);
}

bool TDBGridEh::EnterText(const AnsiString& text) {
  TColumnEh* column = CurrentColumn();
  if (!column || column->Checkboxes() || !CanEditCell(FSelectedIndex)) return false;
  return WriteCell(column, text);
}

bool TDBGridEh::ToggleCheck() {
  TColumnEh* column = CurrentColumn();
  if (!column || !column->Checkboxes() || !CanEditCell(FSelectedIndex)) return false;
  TComponentWatch watch(this);
  if (!FDataLink->Editing() && (!BeginEdit() || !watch.Alive())) return false;
  // Any state other than cbChecked counts as unchecked, so the toggle then checks the box.
  bool checked = column->CheckState() == cbChecked;
  TStrings* keys = column->KeyList();
  if (keys->Count() > 0) {
    // Key 0 stands for checked and key 1 for unchecked: with Y and N, a checked box writes N and
    // any other writes Y. If there is only one key, unchecking writes Null.
    AnsiString key = checked ? (keys->Count() > 1 ? keys->Strings(1) : AnsiString()) : keys->Strings(0);
    return WriteValue(column, key, key.IsEmpty() ? Variant::Null() : Variant(key), false);
  }
  return WriteValue(column, checked ? "False" : "True", Variant(!checked), false);
}

// ---------------------------------------------------------------------------------------------
// The in-place editor

void TDBGridEh::OpenEditor(const AnsiString& text, bool replace) {
  // The replace flag decides what the first typed text does: true overwrites the whole content,
  // false adds to its end. The modified flag starts false, so an editor that is opened and left
  // untouched writes nothing.
  FEditorMode = true;
  FEditorModified = false;
  FEditorReplace = replace;
  FEditorText = text;
  Notify(&TComponentAdapter::StateChanged);
}

// Drops the text without writing it. Callers that want to keep it go through CommitEditor.
void TDBGridEh::CloseEditor() {
  if (!FEditorMode) return;
  FEditorMode = false;
  FEditorModified = false;
  FEditorText.clear();
  Notify(&TComponentAdapter::StateChanged);
}

// Switching the mode off commits what was typed. Switching it on does nothing if the current cell
// can't be edited or shows a check box.
void TDBGridEh::SetEditorMode(bool editing) {
  if (editing == FEditorMode) return;
  if (!editing) {
    CommitEditor();
    return;
  }
  TColumnEh* column = CurrentColumn();
  if (column && !column->Checkboxes() && CanEditCell(FSelectedIndex)) OpenEditor(column->EditText(), true);
}

void TDBGridEh::CommitEditor() {
  if (!FEditorMode) return;
  if (!FEditorModified) {
    CloseEditor();
    return;
  }
  // Text and column are taken before CloseEditor clears the text. Closing before writing also
  // means that a handler which moves the selection during the write finds no open editor, so the
  // same text isn't committed twice.
  AnsiString text = FEditorText;
  TColumnEh* column = CurrentColumn();
  CloseEditor();
  if (column) WriteCell(column, text);
}

void TDBGridEh::TypeIntoEditor(const AnsiString& text) {
  TColumnEh* column = CurrentColumn();
  if (!column || column->Checkboxes()) return;
  if (!FEditorMode) {
    // The first key puts the record into edit, as the system grid does.
    if (!CanEditCell(FSelectedIndex)) return;
    TComponentWatch watch(this);
    if (!BeginEdit() || !watch.Alive()) return;
    OpenEditor(column->EditText(), true);
  }
  // With abc in the cell, typing x and then y gives x and then xy, as the editor was opened here
  // to replace. After F2 the same keys give abcx and abcxy.
  FEditorText = FEditorReplace ? text : FEditorText + text;
  FEditorReplace = false;
  FEditorModified = true;
  Notify(&TComponentAdapter::TextChanged);
}

// ---------------------------------------------------------------------------------------------
// Moving

void TDBGridEh::MoveCol(int index) {
  if (index < 0 || index >= FColumns->Count()) return;
  // Choosing the current column again only scrolls: no commit and no exit or enter event.
  if (index == FSelectedIndex) {
    ScrollColumnIntoView(index);
    return;
  }
  // Must come before FSelectedIndex changes, since the text is written to the current column.
  CommitEditor();
  TComponentWatch watch(this);
  int old = FSelectedIndex;
  // An OnColExit handler may itself move to another column. That inner call finds the flag set,
  // skips the event and completes its move; the outer call then sees a changed FSelectedIndex and
  // stops.
  if (!FInColExit) {
    FInColExit = true;
    try {
      if (OnColExit) {
        TNotifyEvent handler = OnColExit;
        handler(this);
      }
    } catch (...) {
      if (watch.Alive()) FInColExit = false;
      throw;
    }
    if (!watch.Alive()) return;
    FInColExit = false;
    // The handler chose another column itself.
    if (FSelectedIndex != old) return;
  }
  CloseEditor();
  FListDropped = false;
  FSelectedIndex = index;
  ScrollColumnIntoView(index);
  Notify(&TComponentAdapter::StateChanged);
  if (OnColEnter) {
    TNotifyEvent handler = OnColEnter;
    handler(this);
  }
}

void TDBGridEh::MoveRow(int distance, bool append) {
  CommitEditor();
  if (!Active() || distance == 0) return;
  TDataSet* ds = DataSet();
  int moved = ds->MoveBy(distance);
  // Only a forward move that got nowhere, at the last record, appends. Active is asked again
  // because the move can run handlers that close the data set.
  if (moved == 0 && distance > 0 && append && Active() && CanAppendByUser()) ds->Append();
}

void TDBGridEh::NextRow(bool append) {
  // Committing first puts typed text into the record, so the test for an untouched record below
  // takes it into account.
  CommitEditor();
  if (!Active()) return;
  TDataSet* ds = DataSet();
  // An untouched new record stays at the end; in the middle it goes.
  if (ds->State() == dsInsert && !ds->Modified()) {
    if (CurrentRow() == DataRowCount() - 1) return;
    ds->Cancel();
    return;
  }
  MoveRow(1, append);
}

void TDBGridEh::PriorRow() {
  CommitEditor();
  if (!Active()) return;
  TDataSet* ds = DataSet();
  // Going up from an untouched new last record cancels it, and no further move follows.
  if (ds->State() == dsInsert && !ds->Modified() && CurrentRow() == DataRowCount() - 1) {
    ds->Cancel();
    return;
  }
  ds->MoveBy(-1);
}

void TDBGridEh::Tab(bool goForward) {
  CommitEditor();
  int count = FColumns->Count();
  if (count == 0) return;
  TComponentWatch watch(this);
  int col = FSelectedIndex;
  int original = col;
  // Two rounds at most: one wrap to the next (or previous) row and back to where it started.
  for (int step = 0; step <= 2 * count + 1; ++step) {
    col += goForward ? 1 : -1;
    if (col >= count) {
      NextRow(true);
      col = 0;
    } else if (col < 0) {
      PriorRow();
      col = count - 1;
    }
    // Coming back to the starting column ends the search, but the row has already changed. With
    // three columns and a tab stop only on column 1, Tab passes 2, wraps to the next row, passes 0
    // and stops at 1 there.
    if (!watch.Alive() || col == original) return;
    TColumnEh* column = FColumns->Items(col);
    if (column->Visible() && column->TabStop) {
      MoveCol(col);
      return;
    }
  }
}

void TDBGridEh::DeleteCurrent() {
  if (!CanDeleteByUser() || DataSet()->IsEmpty()) return;
  if (FOptions.Contains(dgConfirmDelete) && MessageDlg("Delete record?", mtConfirmation, mbOKCancel) != mrOk) return;
  // The text is dropped, not committed, because its record is about to go. This waits for the
  // confirmation, so answering Cancel leaves the editor as it was.
  CloseEditor();
  // Asked again because the data set can be closed while the message box is open.
  if (Active()) DataSet()->Delete();
}

// ---------------------------------------------------------------------------------------------
// Mouse

void TDBGridEh::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // OnMouseDown sees the click before the grid moves, so its handler can tell the column
  // enter events that the mouse made the move.
  TComponentWatch watch(this);
  TCustomControl::MouseDown(button, shift, x, y);
  if (!watch.Alive()) return;
  TGridCoord cell = MouseCoord(x, y);
  // Stored before the early returns, so MouseUp can also recognise clicks on titles.
  FMouseDownCell = cell;
  if (!Active() || cell.X < 0 || cell.Y < TitleOffset() || shift.Contains(ssDouble)) return;
  // With FTopRow 10, a title offset of 1 and cell.Y 3, the click is on row 12. The data set is
  // then moved by the difference to the current row.
  int row = FTopRow + cell.Y - TitleOffset();
  if (row >= DataRowCount()) return;
  CommitEditor();
  if (row != CurrentRow()) DataSet()->MoveBy(row - CurrentRow());
  if (!watch.Alive()) return;
  // A click on the indicator changes the row but keeps the column.
  if (cell.X >= IndicatorOffset()) MoveCol(cell.X - IndicatorOffset());
}

void TDBGridEh::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TComponentWatch watch(this);
  TGridCoord cell = MouseCoord(x, y);
  // A click counts only if press and release hit the same cell. The stored cell is then reset, so
  // a release without a new press matches no column.
  bool sameCell = cell == FMouseDownCell && cell.X >= IndicatorOffset();
  FMouseDownCell = TGridCoord{-1, -1};
  if (button == mbLeft && sameCell) {
    TColumnEh* column = FColumns->Items(cell.X - IndicatorOffset());
    if (cell.Y < TitleOffset()) {
      if (OnTitleClick) {
        TDBGridEhClickEvent handler = OnTitleClick;
        handler(column);
      }
    } else {
      // The column must be the current one, since the press may not have moved there or a handler
      // may have moved on.
      if (column->Checkboxes() && column == CurrentColumn()) ToggleCheck();
      if (watch.Alive() && OnCellClick) {
        TDBGridEhClickEvent handler = OnCellClick;
        handler(column);
      }
    }
    if (!watch.Alive()) return;
  }
  TCustomControl::MouseUp(button, shift, x, y);
}

void TDBGridEh::UserClickCell(int dataCol, int row, TShiftState shift) {
  if (!Active() || dataCol < 0 || dataCol >= FColumns->Count() || row < 0 || row >= DataRowCount()) return;
  if (!FColumns->Items(dataCol)->Visible() || !CanUserAct()) return;
  // The user scrolls the cell into view first.
  int visible = std::max(VisibleRowCount(), 1);
  // Scrolling down puts the row last in view: with 10 visible rows, row 14 gives top row 5.
  if (row < FTopRow || row >= FTopRow + visible) SetTopRow(std::max(row - visible + 1, 0));
  if (row < FTopRow) SetTopRow(row);
  if (dataCol >= FFrozenCols && !ColumnInView(dataCol)) {
    if (dataCol < FLeftCol) FLeftCol = dataCol;
    ScrollColumnIntoView(dataCol);
  }
  TRect cell = DataCellRect(dataCol, row, true);
  int x = (cell.Left + cell.Right) / 2;
  int y = (cell.Top + cell.Bottom) / 2;
  TComponentWatch watch(this);
  UserMouseDown(mbLeft, shift, x, y);
  if (watch.Alive()) UserMouseUp(mbLeft, shift, x, y);
}

void TDBGridEh::UserDblClickCell(int dataCol, int row) {
  TComponentWatch watch(this);
  UserClickCell(dataCol, row);
  if (watch.Alive()) UserDblClick();
}

// ---------------------------------------------------------------------------------------------
// Typing, the edit button, the pick list, check boxes

bool TDBGridEh::UserEnterText(const AnsiString& text) {
  bool taken = false;
  RunUserAction([this, &text, &taken] {
    TComponentWatch watch(this);
    FocusByUser();
    if (!watch.Alive()) return;
    // Text left in an open editor is dropped, as the new text takes its place.
    CloseEditor();
    taken = EnterText(text);
  });
  return taken;
}

bool TDBGridEh::UserEnterCell(int dataCol, int row, const AnsiString& text) {
  TComponentWatch watch(this);
  UserClickCell(dataCol, row);
  // The click may have been refused or redirected by a handler. Without this test the text would
  // land in another cell.
  if (!watch.Alive() || FSelectedIndex != dataCol || CurrentRow() != row) return false;
  return UserEnterText(text);
}

void TDBGridEh::PressEditButton() {
  TColumnEh* column = CurrentColumn();
  if (!column || !Active() || FReadOnly || !FOptions.Contains(dgEditing)) return;
  TColumnButtonStyleEh style = column->EditButtonStyle();
  if (style == cbsNone) return;
  TComponentWatch watch(this);
  bool handled = false;
  // The column's handler goes before the grid's, and only the column's can report the press as
  // handled and so keep the list closed.
  if (column->OnEditButtonClick) {
    TButtonClickEventEh handler = column->OnEditButtonClick;
    handler(column, handled);
  } else if (OnEditButtonClick) {
    TNotifyEvent handler = OnEditButtonClick;
    handler(this);
  }
  if (!watch.Alive() || handled || CurrentColumn() != column) return;
  if (style == cbsDropDown && column->PickList()->Count() > 0) {
    FListDropped = !FListDropped;
    Notify(&TComponentAdapter::StateChanged);
  }
}

void TDBGridEh::UserPressEditButton() {
  RunUserAction([this] {
    TComponentWatch watch(this);
    FocusByUser();
    if (watch.Alive()) PressEditButton();
  });
}

bool TDBGridEh::UserChooseFromList(int index) {
  bool taken = false;
  RunUserAction([this, index, &taken] {
    TColumnEh* column = CurrentColumn();
    // The list closes even when the index is out of range, which then chooses nothing.
    FListDropped = false;
    Notify(&TComponentAdapter::StateChanged);
    if (!column || index < 0 || index >= column->PickList()->Count()) return;
    CloseEditor();
    taken = EnterText(column->PickList()->Strings(index));
  });
  return taken;
}

bool TDBGridEh::UserToggleCheck() {
  bool taken = false;
  RunUserAction([this, &taken] {
    TComponentWatch watch(this);
    FocusByUser();
    if (watch.Alive()) taken = ToggleCheck();
  });
  return taken;
}

// ---------------------------------------------------------------------------------------------
// Keys

bool TDBGridEh::WantsKey(WORD key, TShiftState) const {
  switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
    case VK_INSERT:
    case VK_DELETE:
    case VK_F2: return true;
    case VK_TAB: return FOptions.Contains(dgTabs);
    case VK_RETURN: return FEditorMode || FOptionsEh.Contains(dghEnterAsTab);
    case VK_ESCAPE: return FEditorMode || FDataLink->Editing();
    default: return false;
  }
}

void TDBGridEh::DefaultKeyDown(WORD& key, TShiftState shift) {
  bool ctrl = shift.Contains(ssCtrl);
  int count = FColumns->Count();
  // The search begins one step past the given index, so -1 going forward finds the first visible
  // column and count going back finds the last. It returns -1 if there is none.
  auto nextVisible = [this, count](int from, int step) {
    for (int i = from + step; i >= 0 && i < count; i += step)
      if (FColumns->Items(i)->Visible()) return i;
    return -1;
  };
  switch (key) {
    case VK_UP: PriorRow(); break;
    case VK_DOWN:
      if (shift.Contains(ssAlt))
        PressEditButton();
      else
        NextRow(true);
      break;
    // Paging moves by at least one row and never appends a record.
    case VK_PRIOR: MoveRow(-std::max(VisibleRowCount(), 1), false); break;
    case VK_NEXT: MoveRow(std::max(VisibleRowCount(), 1), false); break;
    case VK_HOME:
      CommitEditor();
      if (ctrl && Active()) {
        DataSet()->First();
      } else if (!FOptions.Contains(dgRowSelect)) {
        int first = nextVisible(-1, 1);
        if (first >= 0) MoveCol(first);
      }
      break;
    case VK_END:
      CommitEditor();
      if (ctrl && Active()) {
        DataSet()->Last();
      } else if (!FOptions.Contains(dgRowSelect)) {
        int last = nextVisible(count, -1);
        if (last >= 0) MoveCol(last);
      }
      break;
    case VK_LEFT:
    case VK_RIGHT:
      if (!FOptions.Contains(dgRowSelect)) {
        int next = nextVisible(FSelectedIndex, key == VK_LEFT ? -1 : 1);
        if (next >= 0) MoveCol(next);
      }
      break;
    case VK_TAB:
      if (FOptions.Contains(dgTabs) && !shift.Contains(ssAlt)) Tab(!shift.Contains(ssShift));
      break;
    case VK_RETURN:
      if (ctrl) {
        PressEditButton();
      } else if (FOptionsEh.Contains(dghEnterAsTab)) {
        Tab(!shift.Contains(ssShift));
      } else {
        CommitEditor();
      }
      break;
    case VK_ESCAPE:
      // Escape works in two stages: the first press drops the editor's text, the next cancels the
      // record's changes.
      if (FEditorMode) {
        CloseEditor();
      } else if (Active() && FDataLink->Editing()) {
        DataSet()->Cancel();
      }
      break;
    case VK_F2:
      if (!FEditorMode) {
        TColumnEh* column = CurrentColumn();
        // F2 doesn't put the record into edit; that happens in WriteCell, if the text was changed.
        if (column && !column->Checkboxes() && CanEditCell(FSelectedIndex)) OpenEditor(column->EditText(), false);
      }
      break;
    case VK_INSERT:
      if (CanInsertByUser()) {
        CommitEditor();
        DataSet()->Insert();
      }
      break;
    case VK_DELETE:
      if (ctrl) DeleteCurrent();
      break;
    default: return;
  }
}

void TDBGridEh::DefaultKeyPress(char& key) {
  // Where char is signed, bytes from 0x80 up would be negative and fall under the control
  // character test below. The cast keeps them as text.
  unsigned char c = static_cast<unsigned char>(key);
  if (c == 8) {
    if (FEditorMode) {
      // Backspace on a freshly opened, still replaceable text clears all of it; later presses
      // remove one whole UTF-8 character each.
      if (FEditorReplace) {
        FEditorText.clear();
        FEditorReplace = false;
      } else if (!FEditorText.empty()) {
        FEditorText.erase(LastCharStart(FEditorText));
      }
      FEditorModified = true;
      Notify(&TComponentAdapter::TextChanged);
    }
    return;
  }
  if (c < 32) return;
  TColumnEh* column = CurrentColumn();
  if (column && column->Checkboxes()) {
    if (key == ' ') ToggleCheck();
    return;
  }
  TypeIntoEditor(AnsiString(key));
}

void TDBGridEh::TextInput(const AnsiString& text) { TypeIntoEditor(text); }

void TDBGridEh::DoExit() {
  if (Active()) {
    TDataSet* ds = DataSet();
    // Typed text still in the editor has not reached the record, so Modified alone would miss it.
    // FEditorModified keeps such a record from being cancelled.
    if (FOptions.Contains(dgCancelOnExit) && ds->State() == dsInsert && !ds->Modified() && !FEditorModified) {
      CloseEditor();
      ds->Cancel();
    } else {
      CommitEditor();
    }
  }
  TCustomControl::DoExit();
}
