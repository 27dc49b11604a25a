#!/usr/bin/env python3
"""Checks the shipped templates as an independent reader (openpyxl) opens them: every ledger page is
closed at the bottom, and the voucher's amount columns hold the largest amount the books keep.

    check_templates.py TEMPLATES_FOLDER
"""
import os
import sys

import openpyxl

# The last row of each ledger sheet's page area, and its last column.
LEDGER_PAGES = {
    ("明细帐.xlsx", "明细帐"): (32, "O"),
    ("数量金额明细帐.xlsx", "数量金额明细帐"): (32, "O"),
    ("多栏式明细帐.xlsx", "多栏式明细帐"): (32, "P"),
    ("总帐.xlsx", "总帐"): (47, "I"),
}
# The largest amount a Currency holds, as the voucher's "#,##0.00" shows it.
LARGEST_AMOUNT = "922,337,203,685,477.58"

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def main(folder):
    for (file, sheet), (last_row, last_col) in LEDGER_PAGES.items():
        ws = openpyxl.load_workbook(os.path.join(folder, file))[sheet]
        for row in ws.iter_rows(min_row=last_row, max_row=last_row, max_col=openpyxl.utils.column_index_from_string(last_col)):
            for c in row:
                check(c.border.bottom.style == "thin", f"{file} {c.coordinate}: the page's last row has no rule")
        above = ws.cell(row=last_row - 1, column=1)
        check(above.border.bottom.style is None, f"{file} {above.coordinate}: the output rules the rows above the last")

    voucher = openpyxl.load_workbook(os.path.join(folder, "记帐凭证.xlsx"))
    for ws in voucher.worksheets:
        for col in "HI":
            width = ws.column_dimensions[col].width
            # A column of width w shows w digits of the default font and a little margin; commas and the
            # point are narrower than a digit.
            check(width >= len(LARGEST_AMOUNT) + 1, f"{ws.title} column {col}: width {width} shows ### for {LARGEST_AMOUNT}")
            for row in range(5, 12):
                check(ws[f"{col}{row}"].number_format == "#,##0.00", f"{ws.title} {col}{row}: not an amount cell")

    for f in failures:
        print(f)
    print(f"{0 if failures else 1} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1]))
