// What the grid shows: cell texts through display formats and key lists, exact footer sums that
// follow every change, the colours a draw handler chose per cell, titles and cell geometry.
#include <gtest/gtest.h>

#include "GridTestSupport.h"

namespace dbctrlstest {
namespace {

using GridDisplay = GridTest;

// The test keeps one pointer to the debit total and reads it again after a delete, an edit, a
// cancel and a post, so that entry must stay the same object while the records change.
TEST_F(GridDisplay, FooterSumsAreExactAndCurrentAfterEveryChange) {
  auto form = MakeShown();
  TDBGridEh* grid = form->Grid;
  grid->SetFooterRowCount(1);
  grid->SumList()->SetActive(true);
  TColumnEh* debit = form->Column("DBAmount");
  debit->Footer()->SetValueType(fvtSum);
  debit->Footer()->SetDisplayFormat("#0.00");
  form->Column("ItemName")->Footer()->SetValueType(fvtStaticText);
  form->Column("ItemName")->Footer()->SetValue("合  计");
  form->Column("Rec_No")->Footer()->SetValueType(fvtCount);
  form->Column("CRAmount")->Footer()->SetValueType(fvtSum);
  // A thousand amounts of 0.01 must give exactly 10, where adding them in binary floating point
  // would drift. The large credit sits in the first row alone, so its footer must show that amount
  // to the last of its four decimals.
  for (int i = 1; i <= 1000; ++i) form->AddLine(i, "1001", "0.01", i == 1 ? "90071992547.4099" : "0");

  // The two sums and the count take an entry in the collection. The static text under ItemName
  // needs no total and adds none.
  ASSERT_EQ(grid->SumList()->SumCollection()->Count(), 3);
  TDBSum* debitSum = nullptr;
  // The name is compared in upper case, so the search does not depend on how the entry spells the
  // field.
  for (int i = 0; i < grid->SumList()->SumCollection()->Count(); ++i)
    if (grid->SumList()->SumCollection()->Items(i)->FieldName().UpperCase() == "DBAMOUNT")
      debitSum = grid->SumList()->SumCollection()->Items(i);
  ASSERT_NE(debitSum, nullptr);
  EXPECT_EQ(debitSum->SumValue(), Currency(10));
  EXPECT_EQ(grid->FooterText(debit->Index()), "10.00");
  EXPECT_EQ(grid->FooterText(form->Col("ItemName")), "合  计");
  EXPECT_EQ(grid->FooterText(form->Col("Rec_No")), "1000");
  EXPECT_EQ(grid->FooterText(form->Col("CRAmount")), "90071992547.4099");
  EXPECT_EQ(grid->FooterText(form->Col("Item")), "");

  // Each row holds 0.01, so whichever record goes, the sum falls from 10.00 to 9.99 and the count
  // to 999.
  form->Lines->Delete();
  EXPECT_EQ(debitSum->SumValue(), Currency::Parse("9.99"));
  EXPECT_EQ(grid->FooterText(form->Col("Rec_No")), "999");
  form->Lines->First();
  form->Lines->Edit();
  // The row's old 0.01 is replaced while still unposted: 9.99 - 0.01 + 100.005 = 109.985. Cancel
  // must then bring back 9.99.
  form->Field("DBAmount")->SetAsString("100.005");
  EXPECT_EQ(debitSum->SumValue(), Currency::Parse("109.985"));  // the value being edited counts
  form->Lines->Cancel();
  EXPECT_EQ(debitSum->SumValue(), Currency::Parse("9.99"));
  form->Lines->DisableControls();  // still current while the controls are disabled
  form->Lines->Edit();
  // Again one 0.01 gives way to the new amount: 9.99 - 0.01 + 1.01 = 10.99. The sum is read before
  // the controls are enabled, the footer text after.
  form->Field("DBAmount")->SetAsString("1.01");
  form->Lines->Post();
  EXPECT_EQ(debitSum->SumValue(), Currency::Parse("10.99"));
  form->Lines->EnableControls();
  EXPECT_EQ(grid->FooterText(debit->Index()), "10.99");

  // Switching the list off resets the total to zero and empties the footer, but the entry itself
  // must survive, since the old pointer is still read.
  grid->SumList()->SetActive(false);
  EXPECT_EQ(debitSum->SumValue(), Currency());
  EXPECT_EQ(grid->FooterText(debit->Index()), "");
}

TEST_F(GridDisplay, SeveralFooterRowsTakeTheirFootersInOrder) {
  auto form = MakeShown();
  TDBGridEh* grid = form->Grid;
  grid->SetFooterRowCount(2);
  grid->SumList()->SetActive(true);
  TColumnEh* debit = form->Column("DBAmount");
  // The order of the Add calls decides the footer row: the sum goes to row 0 and the count to row
  // 1.
  debit->Footers()->Add()->SetValueType(fvtSum);
  TColumnFooterEh* count = debit->Footers()->Add();
  count->SetValueType(fvtCount);
  count->SetAlignment(taCenter);
  form->AddLine(1, "1001", "1.5");
  form->AddLine(2, "1002", "2.25");
  EXPECT_EQ(grid->FooterText(debit->Index(), 0), "3.75");
  EXPECT_EQ(grid->FooterText(debit->Index(), 1), "2");
  // Row 2 lies past the two footer rows and gives an empty text, not an error.
  EXPECT_EQ(grid->FooterText(debit->Index(), 2), "");
  // A sum and a count over the same field are two entries; they are not merged by field name.
  EXPECT_EQ(grid->SumList()->SumCollection()->Count(), 2);
}

// One row of the table below: the text put into a field and the text its cell must then show. Name
// becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct ShownCase {
  const char* Name;
  const char* Field;
  const char* Stored;  // "" stores NULL
  const char* Shown;
};

// Googletest finds this overload through the argument's namespace and prints the case's name in
// place of the raw bytes of the struct.
void PrintTo(const ShownCase& c, std::ostream* os) { *os << c.Name; }

class GridCellTexts : public GridTest, public ::testing::WithParamInterface<ShownCase> {};

TEST_P(GridCellTexts, ShowTheValueAsTheColumnSays) {
  auto form = MakeShown();
  form->Column("DBAmount")->SetDisplayFormat("#0.00");
  TColumnEh* ledger = form->Column("Ledger");
  // Keys "0" to "5" pair by position with the six pick list lines, so a stored 1 shows the second
  // line. Both lists must keep the same length and order.
  for (int k = 0; k <= 5; ++k) ledger->KeyList()->Add(AnsiString(k));
  ledger->PickList()->SetText("无\r\n外币\r\n日记\r\n数量\r\n多栏\r\n多栏外币");
  const ShownCase& c = GetParam();
  form->Lines->Append();
  // An empty Stored skips the assignment altogether, which keeps NULL apart from zero: FormatNull
  // expects an empty cell where FormatZero expects 0.00.
  if (*c.Stored) form->Field(c.Field)->SetAsString(c.Stored);
  form->Lines->Post();
  EXPECT_EQ(form->Grid->CellText(form->Col(c.Field), 0), c.Shown);
}

INSTANTIATE_TEST_SUITE_P(
    Grid, GridCellTexts,
    ::testing::Values(ShownCase{"KeyInTheList", "Ledger", "1", "外币"}, ShownCase{"LastKey", "Ledger", "5", "多栏外币"},
                      ShownCase{"KeyOutsideTheList", "Ledger", "6", ""}, ShownCase{"NullKey", "Ledger", "", ""},
                      ShownCase{"Format", "DBAmount", "12.345", "12.35"},
                      ShownCase{"FormatZero", "DBAmount", "0", "0.00"}, ShownCase{"FormatNull", "DBAmount", "", ""},
                      ShownCase{"Plain", "CRAmount", "12.5", "12.5"}, ShownCase{"Memo", "Notes", "一行", "(MEMO)"},
                      ShownCase{"EmptyMemo", "Notes", "", "(memo)"}),
    [](const ::testing::TestParamInfo<ShownCase>& info) { return info.param.Name; });

TEST_F(GridDisplay, MemoTextIsDrawnWhenAsked) {
  auto form = MakeShown();
  // Without this flag the cell would show the (MEMO) placeholder, as the Memo case above expects.
  form->Grid->DrawMemoText = true;
  form->AddLine(1, "1001");
  form->Lines->Edit();
  form->Field("Notes")->SetAsString("备注文字");
  form->Lines->Post();
  EXPECT_EQ(form->Grid->CellText(form->Col("Notes"), 0), "备注文字");
}

TEST_F(GridDisplay, TheColoursADrawHandlerChoseAreRecordedPerCell) {
  auto form = MakeShown();
  TDBGridEh* grid = form->Grid;
  form->AddLine(1, "1001", "50", "0");
  form->AddLine(2, "1002", "0", "50");
  const TColor readonlyFore = clGray;
  const TColor readonlyBack = clSilver;
  // As the entry grid: the debit cell of a line with a credit amount is drawn read-only, and a
  // zero amount is hidden in the background colour; the handler reads the drawn row's fields.
  grid->OnDrawColumnCell = [&](TObject* sender, const TRect& rect, int dataCol, TColumnEh* column,
                               TGridDrawState state) {
    EXPECT_EQ(sender, grid);
    // Other columns leave here without any drawing by the handler, yet their text must still be
    // recorded, as the check on the Item cell after the full paint shows.
    if (column->FieldName() != "DBAmount") return;
    TCanvas* canvas = grid->Canvas();
    // The brush has to be set before the zero test, which copies its current colour to the font.
    // In the second row the font turns grey first and then silver, so the 0 vanishes into the
    // silver background.
    if (!form->Field("CRAmount")->AsCurrency().IsZero()) {
      canvas->Font()->SetColor(readonlyFore);
      canvas->Brush()->SetColor(readonlyBack);
    }
    if (form->Field("DBAmount")->AsCurrency().IsZero()) canvas->Font()->SetColor(canvas->Brush()->Color());
    // The default drawing comes last because it uses the colours the canvas holds at that moment.
    grid->DefaultDrawColumnCell(rect, dataCol, column, state);
  };
  int debit = form->Col("DBAmount");
  TGridCellPaint first = grid->PaintCell(debit, 0);
  TGridCellPaint second = grid->PaintCell(debit, 1);
  EXPECT_TRUE(second.HandlerRan);
  EXPECT_EQ(second.BrushColor, readonlyBack);
  EXPECT_EQ(second.FontColor, readonlyBack);  // zero, hidden
  EXPECT_EQ(second.Text, "0");
  EXPECT_NE(first.BrushColor, readonlyBack);
  EXPECT_EQ(first.Text, "50");

  // A full paint records every cell in view, the selected one highlighted by the default drawing.
  grid->PaintControl();
  // Paints are keyed by column index and data row. The count is asserted first because at() throws
  // for a missing key.
  ASSERT_EQ(grid->CellPaints().count({debit, 1}), 1u);
  EXPECT_EQ(grid->CellPaints().at({debit, 1}).BrushColor, readonlyBack);
  EXPECT_EQ(grid->CellPaints().at({form->Col("Item"), 0}).Text, "1001");
  EXPECT_EQ(grid->CellPaints().at({0, grid->CurrentRow()}).BrushColor, clHighlight);
  EXPECT_TRUE(grid->CellPaints().at({0, grid->CurrentRow()}).State.Contains(gdSelected));
}

// The focused cell of a column with an edit button keeps its text clear of the button, also when
// the text is right-aligned (a year, a number); the other rows draw across the whole cell.
TEST_F(GridDisplay, TheFocusedCellsTextKeepsClearOfItsEditButton) {
  auto form = MakeShown();
  TDBGridEh* grid = form->Grid;
  form->AddLine(1, "1001", "50", "0");
  form->AddLine(2, "1002", "0", "50");
  int item = form->Col("Item");
  TColumnEh* column = grid->Columns()->Items(item);
  column->SetButtonStyle(cbsEllipsis);
  column->SetAlignment(taRightJustify);
  grid->SetSelectedIndex(item);
  ASSERT_TRUE(grid->ShowsEditButton(item));
  // CellRect takes grid coordinates, with the indicator column and the title rows counted in,
  // while PaintCell takes a plain column index and a data row. Mixing the two would measure
  // another cell.
  TRect cell = grid->CellRect(item + grid->IndicatorOffset(), grid->Row());
  // This is the button's left edge: a cell ending at 200 with a button 20 wide would give 180.
  int free = cell.Right - TDBGridEh::EditButtonWidth(cell.Width());
  grid->PaintCell(item, grid->CurrentRow());
  const TCanvasOperation* text = grid->Canvas()->Last(coTextRect);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Text, "1002");
  // Both the clipping rectangle and the end of the text are checked. With the rectangle alone,
  // right-aligned text could still start too far right and lose its last digits.
  EXPECT_LE(text->Rect.Right, free);
  EXPECT_LE(text->Point.X + grid->Canvas()->TextWidth("1002"), free) << "the button covers the text";

  grid->PaintCell(item, 0);
  // The operation is looked up again because the earlier pointer belongs to the previous paint.
  text = grid->Canvas()->Last(coTextRect);
  ASSERT_NE(text, nullptr);
  EXPECT_GT(text->Rect.Right, free) << "a cell without the focus has no button";
}

TEST_F(GridDisplay, FooterCellsAreDrawnWithTheFooterFontAndTheirHandler) {
  auto form = MakeShown();
  TDBGridEh* grid = form->Grid;
  grid->SetFooterRowCount(1);
  grid->SetFooterColor(clInfoBk);
  grid->SumList()->SetActive(true);
  TColumnFooterEh* footer = form->Column("DBAmount")->Footer();
  footer->SetValueType(fvtSum);
  footer->Font()->SetColor(clBlue);
  footer->Font()->SetStyle({fsBold});
  form->AddLine(1, "1001", "2.5");
  int lines = 0;
  // The handler draws just a line in the cell's last pixel column and never the text, so the
  // recorded 2.5 must come from the grid itself.
  grid->OnDrawFooterCell = [&](TObject*, int, int row, TColumnEh*, const TRect& rect, TGridDrawState) {
    EXPECT_EQ(row, 0);
    grid->Canvas()->Pen()->SetColor(RGB(192, 192, 192));
    grid->Canvas()->MoveTo(rect.Right - 1, rect.Top);
    grid->Canvas()->LineTo(rect.Right - 1, rect.Bottom);
    ++lines;
  };
  TGridCellPaint paint = grid->PaintFooterCell(form->Col("DBAmount"));
  EXPECT_EQ(paint.Text, "2.5");
  EXPECT_EQ(paint.FontColor, clBlue);
  EXPECT_TRUE(paint.FontStyle.Contains(fsBold));
  EXPECT_EQ(paint.BrushColor, clInfoBk);
  EXPECT_EQ(lines, 1);
  ASSERT_NE(grid->Canvas()->Last(coLineTo), nullptr);
  EXPECT_EQ(grid->Canvas()->Last(coLineTo)->PenColor, RGB(192, 192, 192));
}

TEST_F(GridDisplay, TitlesSplitIntoLevelsAndCellsHaveRectanglesTheMouseFindsAgain) {
  auto form = MakeShown();
  TDBGridEh* grid = form->Grid;
  form->Column("Item")->Title()->SetCaption("科目|编码");
  form->Column("ItemName")->Title()->SetCaption("科目|名称");
  // Until multi-titles are switched on, the bar is an ordinary character and the caption stays one
  // level.
  EXPECT_EQ(grid->TitleLevels(form->Col("Item")), std::vector<AnsiString>{"科目|编码"});
  int oneLevel = grid->TitleHeight();
  grid->SetUseMultiTitle(true);
  EXPECT_EQ(grid->TitleLevels(form->Col("Item")), (std::vector<AnsiString>{"科目", "编码"}));
  EXPECT_EQ(grid->TitleLevels(form->Col("Rec_No")), std::vector<AnsiString>{"Rec_No"});  // the field's label
  EXPECT_GT(grid->TitleHeight(), oneLevel);

  for (int i = 1; i <= 30; ++i) form->AddLine(i, "1001");
  form->Lines->Last();
  ASSERT_GT(grid->VisibleRowCount(), 0);
  // Data rows count from 0, so the last of 30 is row 29. With 10 rows in view the top row would be
  // 20, showing 20 to 29.
  EXPECT_EQ(grid->TopRow(), 30 - grid->VisibleRowCount());  // the current row is kept in view
  grid->SetSelectedIndex(form->Col("ItemName"));
  TRect cell = grid->CellRect(grid->Col(), grid->Row());
  ASSERT_FALSE(cell.IsEmpty());
  // The point lies one pixel inside the corner, so the way back from rectangle to cell does not
  // depend on who owns the border.
  EXPECT_EQ(grid->MouseCoord(cell.Left + 1, cell.Top + 1), (TGridCoord{grid->Col(), grid->Row()}));
  EXPECT_LE(cell.Bottom, grid->ClientHeight());
  EXPECT_EQ(grid->Row(), grid->TitleOffset() + grid->VisibleRowCount() - 1);

  // A hidden column takes no room; a cell out of view has no rectangle.
  TRect name = grid->CellRect(grid->Col(), grid->Row());
  // Item stands to the left of ItemName, so hiding it must move the selected cell left. The hidden
  // column keeps its index and can still be asked for its rectangle.
  form->Column("Item")->SetVisible(false);
  EXPECT_LT(grid->CellRect(grid->Col(), grid->Row()).Left, name.Left);
  EXPECT_TRUE(grid->CellRect(form->Col("Item") + grid->IndicatorOffset(), grid->Row()).IsEmpty());
  EXPECT_TRUE(grid->CellRect(grid->Col(), grid->TitleOffset() + grid->VisibleRowCount()).IsEmpty());
  EXPECT_EQ(grid->MouseCoord(-1, 5), (TGridCoord{-1, -1}));
}

// An upper title level that neighbouring columns share is drawn once, across them all, so it is
// not cut to the first column's width.
TEST_F(GridDisplay, ASharedUpperTitleLevelIsDrawnOnceAcrossItsColumns) {
  auto form = MakeShown();
  TDBGridEh* grid = form->Grid;
  form->Column("Item")->Title()->SetCaption("科目|编码");
  form->Column("ItemName")->Title()->SetCaption("科目|名称");
  grid->SetUseMultiTitle(true);
  // Operations left from earlier painting would be counted as well and spoil the check that the
  // shared title is drawn once.
  grid->Canvas()->ClearOperations();
  grid->PaintControl();
  std::vector<TCanvasOperation> upper, lower;
  for (const TCanvasOperation& op : grid->Canvas()->Operations) {
    if (op.Kind != coTextRect) continue;
    if (op.Text == "科目") upper.push_back(op);
    if (op.Text == "编码" || op.Text == "名称") lower.push_back(op);
  }
  ASSERT_EQ(upper.size(), 1u) << "drawn once";
  EXPECT_EQ(lower.size(), 2u);
  int offset = grid->IndicatorOffset();
  // Row 0 is the top title row, so these rectangles exist without any records. Their outer edges,
  // the left of the first column and the right of the second, bound the shared title.
  TRect code = grid->CellRect(form->Col("Item") + offset, 0);
  TRect name = grid->CellRect(form->Col("ItemName") + offset, 0);
  EXPECT_EQ(upper[0].Rect.Left, code.Left);
  EXPECT_EQ(upper[0].Rect.Right, name.Right);
}

TEST_F(GridDisplay, FrozenColumnsStayWhenTheGridScrollsSideways) {
  auto form = MakeShown();
  TDBGridEh* grid = form->Grid;
  grid->SetFrozenCols(2);
  // Equal wide columns push Notes out of the view, so selecting it forces a sideways scroll.
  for (int i = 0; i < grid->Columns()->Count(); ++i) grid->Columns()->Items(i)->SetWidth(100);
  form->AddLine(1, "1001");
  TRect frozen = grid->CellRect(1 + grid->IndicatorOffset(), grid->Row());
  grid->SetSelectedIndex(form->Col("Notes"));  // far right: the grid scrolls
  EXPECT_GT(grid->LeftCol(), 2);
  EXPECT_EQ(grid->CellRect(1 + grid->IndicatorOffset(), grid->Row()), frozen);
  // Column 2 is the first one that is not frozen. It has scrolled away and has no rectangle, while
  // the selected cell has one.
  EXPECT_TRUE(grid->CellRect(2 + grid->IndicatorOffset(), grid->Row()).IsEmpty());
  EXPECT_FALSE(grid->CellRect(grid->Col(), grid->Row()).IsEmpty());
}

TEST_F(GridDisplay, DefaultColumnsFollowTheFieldsUntilColumnsAreAdded) {
  auto form = Make<GridForm>();
  TDBGridEh* grid = form->Grid;
  // The columns are cleared and set back to default before the data set opens, so that opening
  // builds them from the fields.
  grid->Columns()->Clear();
  grid->Columns()->SetState(csDefault);
  form->Lines->Open();
  EXPECT_EQ(grid->Columns()->Count(), form->Lines->FieldCount());
  EXPECT_EQ(grid->Columns()->Items(1)->FieldName(), "Item");
  // The first column added by code replaces the default ones, so the count is 1 and not the field
  // count plus one.
  grid->Columns()->Add()->SetFieldName("Item");
  EXPECT_EQ(grid->Columns()->State(), csCustomized);
  EXPECT_EQ(grid->Columns()->Count(), 1);
  // Deleting a column takes it out of the collection as well, so no stale entry is left behind.
  delete grid->Columns()->Items(0);
  EXPECT_EQ(grid->Columns()->Count(), 0);
  // The two lookups differ on a missing field: FindFieldColumn returns null, FieldColumns throws.
  EXPECT_EQ(grid->FindFieldColumn("item"), nullptr);
  EXPECT_THROW(grid->FieldColumns("Item"), EInvalidOperation);
}

}  // namespace
}  // namespace dbctrlstest
