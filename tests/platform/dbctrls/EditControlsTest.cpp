// The data-aware edits and the edits with buttons: what they show, when the user's input reaches
// the field, the number editor's bounds and the combo box's firing rules.
#include <gtest/gtest.h>

#include "GridTestSupport.h"
#include "dbctrls/DBCtrls.h"
#include "dbctrls/DBCtrlsEh.h"

namespace dbctrlstest {
namespace {

using EditControls = GridTest;

TEST_F(EditControls, ADataAwareEditShowsTheFieldAndWritesTheUsersInput) {
  auto form = MakeShown();
  form->AddLine(1, "1001");
  auto* edit = vcltest::Add<TDBEdit>(form.get());
  edit->SetDataSource(form->Source);
  edit->SetDataField("Item");
  EXPECT_EQ(edit->Text(), "1001");
  EXPECT_EQ(edit->MaxLength(), 4);  // the string field's size
  form->AddLine(2, "2002");
  EXPECT_EQ(edit->Text(), "2002");
  int changes = 0;
  edit->OnChange = [&](TObject*) { ++changes; };
  form->Lines->First();
  EXPECT_EQ(edit->Text(), "1001");
  EXPECT_EQ(changes, 1);  // the scroll shows the new value, with OnChange
  EXPECT_EQ(form->Lines->State(), dsBrowse);

  edit->UserFocus();    // entered with Tab: all of it selected
  edit->UserType("X");  // the first key puts the record into edit
  EXPECT_EQ(form->Lines->State(), dsEdit);
  form->Lines->Post();  // the input is written when the record is posted
  EXPECT_EQ(form->Field("Item")->AsString(), "X");

  form->Grid->UserFocus();
  edit->SetReadOnly(true);
  edit->UserType("Y");
  EXPECT_EQ(form->Lines->State(), dsBrowse);
  edit->SetReadOnly(false);
  form->Field("Item")->ReadOnly = true;
  edit->UserType("Y");
  EXPECT_EQ(form->Lines->State(), dsBrowse);
  EXPECT_EQ(edit->Text(), "X");
}

TEST_F(EditControls, ADataAwareMemoKeepsTheWholeText) {
  auto form = MakeShown();
  form->AddLine(1, "1001");
  auto* memo = vcltest::Add<TDBMemo>(form.get());
  memo->SetDataSource(form->Source);
  memo->SetDataField("Notes");
  memo->UserType("第一行");
  memo->PressKey(VK_RETURN);
  memo->UserType("two");
  form->Grid->UserFocus();  // leaving the memo writes the field
  EXPECT_EQ(form->Field("Notes")->AsString(), "第一行\r\ntwo");
  form->Lines->Cancel();
  EXPECT_EQ(memo->Text(), "");
  EXPECT_EQ(memo->Lines()->Count(), 0);
}

TEST_F(EditControls, TheNumberEditorKeepsValuesSetByCodeAndStepsWithinItsBounds) {
  auto form = MakeShown();
  auto* number = vcltest::Add<TDBNumberEditEh>(form.get());
  number->DecimalPlaces = 0;
  number->MinValue = 1;
  number->MaxValue = 0;
  Log changes;
  number->OnChange = [&](TObject*) { changes.push_back(std::string(number->Text())); };
  number->SetValue(1);
  number->MaxValue = 3;
  number->SetValue(4);  // above the maximum: code is not clamped
  EXPECT_EQ(number->Value().AsInteger(), 4);
  number->SetValue(Variant::Null());
  EXPECT_TRUE(number->Value().IsNull());
  EXPECT_EQ(changes, (Log{"1", "4", ""}));

  number->SetValue(2);
  number->PressKey(VK_UP);
  number->PressKey(VK_UP);  // at the maximum: stays
  EXPECT_EQ(number->Value().AsInteger(), 3);
  number->EditButton()->SetVisible(true);
  number->UserClickUpDown(false);
  EXPECT_EQ(number->Value().AsInteger(), 2);
  number->SelectAll();
  number->UserType("x7");  // only digits are typed
  EXPECT_EQ(number->Text(), "7");
  form->Grid->UserFocus();  // leaving brings a typed value within the bounds
  EXPECT_EQ(number->Text(), "3");

  // Plus and minus buttons run their handlers only.
  TEditButtonEh* minus = number->EditButtons()->Add();
  minus->SetStyle(ebsMinusEh);
  int clicks = 0;
  minus->OnClick = [&](TObject* sender, bool&) {
    EXPECT_EQ(sender, minus);
    ++clicks;
  };
  number->UserClickEditButtons(0);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(number->Text(), "3");

  number->SetReadOnly(true);
  number->PressKey(VK_DOWN);
  EXPECT_EQ(number->Text(), "3");
}

TEST_F(EditControls, TheComboBoxFiresOnChangeForTheUsersChoiceOnly) {
  auto form = MakeShown();
  auto* combo = vcltest::Add<TDBComboBoxEh>(form.get());
  combo->Items()->SetText("张三\r\n李四");
  combo->KeyItems()->SetText("Z\r\nL");
  int changes = 0;
  combo->OnChange = [&](TObject*) { ++changes; };
  combo->SetItemIndex(1);
  EXPECT_EQ(combo->Text(), "李四");
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(combo->Value().AsString(), "L");
  combo->UserChoose(0);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(combo->ItemIndex(), 0);
  EXPECT_FALSE(combo->DroppedDown());
  combo->PressKey(VK_DOWN);  // arrows leave the text alone
  EXPECT_EQ(combo->Text(), "张三");
  combo->PressKey(VK_DOWN, {ssAlt});
  EXPECT_TRUE(combo->DroppedDown());

  combo->SetReadOnly(true);
  combo->UserChoose(1);
  EXPECT_EQ(combo->Text(), "张三");
  EXPECT_EQ(changes, 1);
}

TEST_F(EditControls, TheComboBoxStoresTheKeyOfItsItemInABoundField) {
  auto form = MakeShown();
  form->AddLine(1, "1001");
  auto* combo = vcltest::Add<TDBComboBoxEh>(form.get());
  combo->Items()->SetText("普通\r\n外币");
  combo->KeyItems()->SetText("0\r\n1");
  combo->SetDataSource(form->Source);
  combo->SetDataField("Ledger");
  EXPECT_EQ(combo->Text(), "普通");
  combo->UserChoose(1);
  form->Lines->Post();
  EXPECT_EQ(form->Field("Ledger")->AsInteger(), 1);
}

TEST_F(EditControls, ADataAwareCheckBoxFollowsItsFlagField) {
  auto form = MakeShown();
  form->AddLine(1, "1001");
  auto* box = vcltest::Add<TDBCheckBoxEh>(form.get());
  box->ValueChecked = "1";
  box->ValueUnchecked = "0";
  int clicks = 0;
  box->OnClick = [&](TObject*) { ++clicks; };
  box->SetDataSource(form->Source);
  box->SetDataField("IsClass");
  EXPECT_FALSE(box->Checked());
  box->UserClick();
  EXPECT_EQ(form->Field("IsClass")->AsInteger(), 1);
  EXPECT_EQ(form->Lines->State(), dsEdit);
  form->Lines->Cancel();
  EXPECT_FALSE(box->Checked());
  EXPECT_EQ(clicks, 2);
  box->ReadOnly = true;
  box->UserClick();
  EXPECT_FALSE(box->Checked());
}

}  // namespace
}  // namespace dbctrlstest
