#!/usr/bin/env python3
"""Reads a workbook with openpyxl (an independent reader) and prints what the tests compare: as JSON,
the active sheet's name, every cell's value, and the layout the template gives it; with --cells, a
line "A8=value" for each cell of the active sheet that holds one, the value as Python writes it
(1 for a number, '100' for a text) and "formula " before a formula."""
import json
import sys

import openpyxl


def print_cells(path):
    ws = openpyxl.load_workbook(path).active
    for row in ws.iter_rows():
        for c in row:
            if c.value is not None:
                print(c.coordinate + "=" + ("formula " if c.data_type == "f" else "") + repr(c.value))


def main(path):
    wb = openpyxl.load_workbook(path)
    ws = wb.active
    cells, looks = {}, {}
    for row in ws.iter_rows():
        for c in row:
            if c.value is not None:
                cells[c.coordinate] = c.value if isinstance(c.value, str) else float(c.value)
            b = c.border
            looks[c.coordinate] = [c.font.name, c.font.sz, bool(c.font.b), c.number_format, c.alignment.horizontal,
                                   b.left.style, b.right.style, b.top.style, b.bottom.style]
    out = {
        "sheet": ws.title,
        "sheets": wb.sheetnames,
        "cells": cells,
        "looks": looks,
        "merged": sorted(str(r) for r in ws.merged_cells.ranges),
        "widths": {k: v.width for k, v in ws.column_dimensions.items()},
        "heights": {str(k): v.height for k, v in ws.row_dimensions.items() if v.height},
        "print_area": str(ws.print_area),
        "orientation": ws.page_setup.orientation,
        "paper": str(ws.page_setup.paperSize),
        "fit": bool(ws.sheet_properties.pageSetUpPr and ws.sheet_properties.pageSetUpPr.fitToPage),
    }
    json.dump(out, sys.stdout, ensure_ascii=False, sort_keys=True)


if __name__ == "__main__":
    if sys.argv[1] == "--cells":
        print_cells(sys.argv[2])
    else:
        main(sys.argv[1])
