#!/usr/bin/env python3
"""Writes the print templates the system ships as .xlsx workbooks.

Each template is described below as data: its sheets, column widths, row heights, cells with their
texts and styles, merged cells, page set-up and print area. The workbooks are written with the
standard library only (zipfile), so the build needs nothing but Python 3.

    make_templates.py OUTPUT_FOLDER
"""
import os
import re
import sys
import zipfile
from xml.sax.saxutils import escape

FONT = "宋体"

# Named styles: font (size, bold, underline), border, horizontal and vertical alignment, number format.
STYLES = {
    "title": dict(size=18, bold=True, underline="double", h="center"),
    "label": dict(),
    "label_c": dict(h="center"),
    "label_r": dict(h="right"),
    "field": dict(h="left"),
    "field_c": dict(h="center"),
    "head": dict(bold=True, border="thin", h="center", wrap=True),
    "cell": dict(border="thin", h="left"),
    "cell_c": dict(border="thin", h="center"),
    "money": dict(border="thin", h="right", numfmt="#,##0.00"),
    "number": dict(border="thin", h="right"),
    "total": dict(bold=True, border="thin", h="center"),
    # Ledger page area: vertical lines only; the output rules the rows.
    "col": dict(border="sides", h="left", size=9),
    "col_c": dict(border="sides", h="center", size=9),
    "col_r": dict(border="sides", h="right", size=9),
    # The page area's last row closes the page: the output rules every row above it.
    "col_end": dict(border="sides_bottom", h="left", size=9),
    "col_c_end": dict(border="sides_bottom", h="center", size=9),
    "col_r_end": dict(border="sides_bottom", h="right", size=9),
}


class Sheet:
    def __init__(self, name, widths, print_area, landscape=True, paper=9, margins=(0.4, 0.4, 0.5, 0.5)):
        self.name = name
        self.widths = widths  # {column letter: width in characters}
        self.heights = {}
        self.cells = {}  # "A1": (text, style)
        self.merges = []
        self.print_area = print_area
        self.landscape = landscape
        self.paper = paper
        self.margins = margins

    def put(self, ref, text, style="label"):
        self.cells[ref] = (text, style)

    def merge(self, ref, text=None, style="label"):
        self.merges.append(ref)
        first, last = ref.split(":")
        if text is not None:
            self.put(first, text, style)
        # The cells of a merge carry its style, so its border shows on the whole outline.
        for r in range(row_of(first), row_of(last) + 1):
            for c in range(col_of(first), col_of(last) + 1):
                key = letters(c) + str(r)
                if key not in self.cells:
                    self.cells[key] = (None, style)

    def styled(self, first, last, style):
        for r in range(row_of(first), row_of(last) + 1):
            for c in range(col_of(first), col_of(last) + 1):
                key = letters(c) + str(r)
                if key not in self.cells:
                    self.cells[key] = (None, style)


def col_of(ref):
    n = 0
    for ch in ref:
        if ch.isalpha():
            n = n * 26 + ord(ch.upper()) - 64
    return n


def row_of(ref):
    return int("".join(ch for ch in ref if ch.isdigit()))


def letters(n):
    s = ""
    while n:
        n, rem = divmod(n - 1, 26)
        s = chr(65 + rem) + s
    return s


# ---- the voucher: cells as the voucher print fills them

def voucher_sheet(name, title):
    # The amount columns hold the largest amount the books keep, 999,999,999,999,999.99.
    s = Sheet(name, {"A": 14, "B": 4, "C": 12, "D": 4, "E": 12, "F": 10, "G": 9, "H": 25, "I": 25}, "A1:I12",
              paper=11, margins=(0.5, 0.5, 0.5, 0.5))
    s.heights = {1: 30, 2: 20, 3: 20, 4: 20, 11: 20, 12: 20}
    for r in range(5, 11):
        s.heights[r] = 22
    s.merge("A1:I1", title, "title")
    s.put("D2", "日期:", "label_r")
    s.merge("E2:G2", None, "field_c")     # the date
    s.put("H2", "凭证号:", "label_r")
    s.put("I2", None, "field")            # the number, or "n - [p/pages]"
    s.put("A3", "经办人:", "label_r")
    s.put("B3", None, "field")            # the handler
    s.put("C3", "摘要:", "label_r")
    s.merge("D3:I3", None, "field")       # the summary
    s.merge("A4:B4", "总帐科目", "head")
    s.merge("C4:D4", "明细科目", "head")
    s.put("E4", "分类", "head")
    s.put("F4", "币种/单位", "head")
    s.put("G4", "数量", "head")
    s.put("H4", "借方金额", "head")
    s.put("I4", "贷方金额", "head")
    for r in range(5, 11):
        s.merge(f"A{r}:B{r}", None, "cell")
        s.merge(f"C{r}:D{r}", None, "cell")
        s.put(f"E{r}", None, "cell")
        s.put(f"F{r}", None, "cell_c")
        s.put(f"G{r}", None, "number")
        s.put(f"H{r}", None, "money")
        s.put(f"I{r}", None, "money")
    s.put("A11", "附单据(张)", "total")
    s.put("B11", None, "total")
    s.merge("C11:D11", None, "cell_c")    # the attachment count
    s.merge("E11:F11", "合  计", "total")
    s.put("G11", None, "cell_c")          # "过次页"
    s.put("H11", None, "money")
    s.put("I11", None, "money")
    s.put("A12", "会计主管:", "label_r")
    s.put("E12", "记帐:", "label_r")
    s.put("F12", None, "field")           # the poster
    s.put("H12", "制单:", "label_r")
    s.put("I12", None, "field")           # the maker
    return s


# ---- the ledgers: header cells and the page area of the ledger output

def ledger_head(s, last, title, year_span="A5:B5"):
    if title:
        s.merge(f"A1:{last}1", title, "title")
    s.heights[1] = 30
    s.merge(year_span, None, "head")      # the year, "2024年"
    s.put("A6", "月", "head")
    s.put("B6", "日", "head")


def account_and_page(s, account, last):
    """The account's name beside "科目:" and the page label beside "页号:" in row 2."""
    s.put("C2", "科目:", "label_r")
    s.merge(account, None, "field")       # the account
    s.put("L2", "页号:", "label_r")
    s.merge(f"M2:{last}2", None, "field")  # the page label


def voucher_columns(s):
    """The voucher kind and number and the summary, columns C to E of rows 5 and 6."""
    s.merge("C5:D5", "凭证", "head")
    s.put("C6", "字", "head")
    s.put("D6", "号", "head")
    s.merge("E5:E6", "摘    要", "head")


def page_area(s, first, last, styles):
    for r in range(first, last + 1):
        s.heights[r] = 16
        for col, style in styles.items():
            s.put(f"{col}{r}", None, style + "_end" if r == last else style)


def detailed_ledger():
    s = Sheet("明细帐", {"A": 4, "B": 4, "C": 6, "D": 6, "E": 26, "F": 12, "G": 11, "H": 11, "I": 4, "J": 11,
                         "K": 8, "L": 12, "M": 12, "N": 4, "O": 12}, "A1:O32")
    ledger_head(s, "O", "明    细    分    类    帐")
    account_and_page(s, "D2:H2", "O")
    s.put("C3", "明细:", "label_r")
    s.merge("D3:J3", None, "field")       # sub-item and section
    s.put("L3", "币种:", "label_r")
    s.merge("M3:O3", None, "field")       # the currency
    voucher_columns(s)
    s.merge("F5:F6", "对方科目", "head")
    s.merge("G5:J5", "外    币", "head")
    for col, text in zip("GHIJ", ("借方", "贷方", "借贷", "余额")):
        s.put(f"{col}6", text, "head")
    s.merge("K5:K6", "汇率", "head")
    s.merge("L5:O5", "本  位  币", "head")
    for col, text in zip("LMNO", ("借方", "贷方", "借贷", "余额")):
        s.put(f"{col}6", text, "head")
    styles = {c: "col_c" for c in "ABCD"}
    styles.update({"E": "col", "F": "col", "I": "col_c", "N": "col_c"})
    styles.update({c: "col_r" for c in "GHJKLMO"})
    page_area(s, 7, 32, styles)
    return s


def stock_ledger():
    s = Sheet("数量金额明细帐", {"A": 4, "B": 4, "C": 6, "D": 6, "E": 26, "F": 2, "G": 9, "H": 9, "I": 12,
                               "J": 9, "K": 9, "L": 12, "M": 9, "N": 9, "O": 12}, "A1:O32")
    ledger_head(s, "O", "数    量    金    额    明    细    帐")
    account_and_page(s, "D2:H2", "O")
    s.put("C3", "明细:", "label_r")
    s.merge("D3:F3", None, "field")       # the sub-item
    s.put("H3", "单位:", "label_r")
    s.put("I3", None, "field")            # the unit
    s.put("L3", "分类:", "label_r")
    s.merge("M3:O3", None, "field")       # the section
    voucher_columns(s)
    s.merge("F5:F6", None, "head")
    for first, last, text in (("G", "I", "收    入"), ("J", "L", "发    出"), ("M", "O", "结    存")):
        s.merge(f"{first}5:{last}5", text, "head")
    for col, text in zip("GHIJKLMNO", ("数量", "单价", "金额") * 3):
        s.put(f"{col}6", text, "head")
    styles = {c: "col_c" for c in "ABCD"}
    styles.update({"E": "col", "F": "col"})
    styles.update({c: "col_r" for c in "GHIJKLMNO"})
    page_area(s, 7, 32, styles)
    return s


def columnar_ledger():
    s = Sheet("多栏式明细帐", {"A": 4, "B": 4, "C": 6, "D": 6, "E": 22, "F": 12, "G": 10, "H": 10, "I": 10,
                              "J": 10, "K": 10, "L": 10, "M": 10, "N": 10, "O": 10, "P": 10}, "A1:P32")
    ledger_head(s, "P", "多    栏    式    明    细    帐")
    account_and_page(s, "D2:H2", "P")
    s.put("C3", "分类:", "label_r")
    s.merge("D3:H3", None, "field")       # the section
    voucher_columns(s)
    s.put("F5", "发生额", "head")
    s.put("F6", None, "head")             # "(借方)" or "(贷方)"
    s.merge("G5:O5", "发  生  额  分  析", "head")
    for col in "GHIJKLMN":
        s.put(f"{col}6", None, "head")    # the analysis columns' sub-items
    s.put("O6", "其他", "head")
    s.merge("P5:P6", "备注", "head")
    styles = {c: "col_c" for c in "ABCD"}
    styles.update({"E": "col", "P": "col"})
    styles.update({c: "col_r" for c in "FGHIJKLMNO"})
    page_area(s, 7, 32, styles)
    return s


def general_ledger():
    s = Sheet("总帐", {"A": 5, "B": 5, "C": 8, "D": 34, "E": 8, "F": 15, "G": 15, "H": 5, "I": 15}, "A1:I47",
              landscape=False)
    ledger_head(s, "I", "总    分    类    帐")
    s.put("B2", "科目:", "label_r")
    s.merge("C2:E2", None, "field")       # the account
    s.put("G2", "页号:", "label_r")
    s.merge("H2:I2", None, "field")       # the page label
    s.merge("C5:C6", "汇总号", "head")
    s.merge("D5:D6", "摘    要", "head")
    s.merge("E5:E6", "记录数", "head")
    s.merge("F5:G5", "发  生  额", "head")
    s.put("F6", "借方", "head")
    s.put("G6", "贷方", "head")
    s.merge("H5:I5", "余    额", "head")
    s.put("H6", "借贷", "head")
    s.put("I6", "金额", "head")
    styles = {"A": "col_c", "B": "col_c", "C": "col_c", "D": "col", "E": "col_r", "F": "col_r", "G": "col_r",
              "H": "col_c", "I": "col_r"}
    page_area(s, 7, 47, styles)
    return s


TEMPLATES = {
    "记帐凭证.xlsx": [voucher_sheet("记帐凭证", "记  帐  凭  证"),
                     voucher_sheet("记帐凭证(收)", "收  款  凭  证"),
                     voucher_sheet("记帐凭证(付)", "付  款  凭  证")],
    "明细帐.xlsx": [detailed_ledger()],
    "数量金额明细帐.xlsx": [stock_ledger()],
    "多栏式明细帐.xlsx": [columnar_ledger()],
    "总帐.xlsx": [general_ledger()],
}


# ---- writing the package

class StyleTable:
    def __init__(self):
        self.fonts = [(10, False, None)]
        self.borders = ["none"]
        self.numfmts = {}
        self.xfs = [(0, 0, 0, None, None, False)]
        self.by_name = {}

    def index(self, name):
        if name in self.by_name:
            return self.by_name[name]
        d = STYLES[name]
        font = (d.get("size", 10), d.get("bold", False), d.get("underline"))
        if font not in self.fonts:
            self.fonts.append(font)
        border = d.get("border", "none")
        if border not in self.borders:
            self.borders.append(border)
        fmt = 0
        if "numfmt" in d:
            fmt = self.numfmts.setdefault(d["numfmt"], 164 + len(self.numfmts))
        xf = (self.fonts.index(font), self.borders.index(border), fmt, d.get("h"), d.get("v", "center"),
              d.get("wrap", False))
        if xf not in self.xfs:
            self.xfs.append(xf)
        self.by_name[name] = self.xfs.index(xf)
        return self.by_name[name]

    def xml(self):
        out = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
               '<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">']
        if self.numfmts:
            out.append(f'<numFmts count="{len(self.numfmts)}">')
            for code, i in self.numfmts.items():
                out.append(f'<numFmt numFmtId="{i}" formatCode="{escape(code, {chr(34): "&quot;"})}"/>')
            out.append("</numFmts>")
        out.append(f'<fonts count="{len(self.fonts)}">')
        for size, bold, underline in self.fonts:
            out.append("<font>" + ("<b/>" if bold else "") +
                       (f'<u val="{underline}"/>' if underline else "") +
                       f'<sz val="{size}"/><name val="{FONT}"/><charset val="134"/></font>')
        out.append("</fonts>")
        out.append('<fills count="2"><fill><patternFill patternType="none"/></fill>'
                   '<fill><patternFill patternType="gray125"/></fill></fills>')
        out.append(f'<borders count="{len(self.borders)}">')
        for b in self.borders:
            def edge(tag, on):
                return f'<{tag} style="thin"><color auto="1"/></{tag}>' if on else f"<{tag}/>"
            all_ = b == "thin"
            sides = b in ("thin", "sides", "sides_bottom")
            bottom = b in ("thin", "sides_bottom")
            out.append("<border>" + edge("left", sides) + edge("right", sides) + edge("top", all_) +
                       edge("bottom", bottom) + "<diagonal/></border>")
        out.append("</borders>")
        out.append('<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>')
        out.append(f'<cellXfs count="{len(self.xfs)}">')
        for font, border, fmt, h, v, wrap in self.xfs:
            attrs = f'numFmtId="{fmt}" fontId="{font}" fillId="0" borderId="{border}" xfId="0"'
            if fmt:
                attrs += ' applyNumberFormat="1"'
            if font:
                attrs += ' applyFont="1"'
            if border:
                attrs += ' applyBorder="1"'
            align = ""
            if h or v or wrap:
                attrs += ' applyAlignment="1"'
                align = "<alignment" + (f' horizontal="{h}"' if h else "") + (f' vertical="{v}"' if v else "") + \
                        (' wrapText="1"' if wrap else "") + "/>"
            out.append(f"<xf {attrs}>{align}</xf>" if align else f"<xf {attrs}/>")
        out.append("</cellXfs>")
        out.append('<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>')
        out.append("</styleSheet>")
        return "".join(out)


def cell_text(text):
    """A text as a cell holds it: the format reads _xHHHH_ as an escaped character, so a literal one
    has its underscore escaped, and characters XML cannot carry are written in that form."""
    text = re.sub(r"_(x[0-9A-Fa-f]{4}_)", r"_x005F_\1", text)
    return "".join(f"_x{ord(ch):04X}_" if ord(ch) < 0x20 and ch not in "\t\n\r" else ch for ch in text)


def sheet_xml(s, styles, selected):
    rows = {}
    for ref, (text, style) in s.cells.items():
        rows.setdefault(row_of(ref), []).append((col_of(ref), ref, text, style))
    out = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
           '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
           'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
           '<sheetPr><pageSetUpPr fitToPage="1"/></sheetPr>',
           '<sheetViews><sheetView workbookViewId="0"' + (' tabSelected="1"' if selected else '') + '/></sheetViews>',
           '<sheetFormatPr defaultRowHeight="15"/>', "<cols>"]
    for col in sorted(s.widths, key=col_of):
        n = col_of(col)
        out.append(f'<col min="{n}" max="{n}" width="{s.widths[col]}" customWidth="1"/>')
    out.append("</cols><sheetData>")
    for r in sorted(set(rows) | set(s.heights)):
        height = f' ht="{s.heights[r]}" customHeight="1"' if r in s.heights else ""
        out.append(f'<row r="{r}"{height}>')
        for _, ref, text, style in sorted(rows.get(r, [])):
            st = styles.index(style)
            if text is None:
                out.append(f'<c r="{ref}" s="{st}"/>')
            else:
                out.append(f'<c r="{ref}" s="{st}" t="inlineStr"><is><t xml:space="preserve">{escape(cell_text(text))}</t></is></c>')
        out.append("</row>")
    out.append("</sheetData>")
    if s.merges:
        out.append(f'<mergeCells count="{len(s.merges)}">' +
                   "".join(f'<mergeCell ref="{m}"/>' for m in s.merges) + "</mergeCells>")
    out.append('<printOptions horizontalCentered="1"/>')
    left, right, top, bottom = s.margins
    out.append(f'<pageMargins left="{left}" right="{right}" top="{top}" bottom="{bottom}" header="0.3" footer="0.3"/>')
    out.append(f'<pageSetup paperSize="{s.paper}" orientation="{"landscape" if s.landscape else "portrait"}" '
               'fitToWidth="1" fitToHeight="1"/>')
    out.append("</worksheet>")
    return "".join(out)


def write_workbook(path, sheets):
    styles = StyleTable()
    parts = {}
    for i, s in enumerate(sheets, 1):
        parts[f"xl/worksheets/sheet{i}.xml"] = sheet_xml(s, styles, i == 1)
    parts["xl/styles.xml"] = styles.xml()
    names = "".join(
        f'<definedName name="_xlnm.Print_Area" localSheetId="{i}">{escape(quote_sheet(s.name))}!'
        f'{absolute(s.print_area)}</definedName>' for i, s in enumerate(sheets))
    parts["xl/workbook.xml"] = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
        'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
        '<bookViews><workbookView activeTab="0"/></bookViews><sheets>' +
        "".join(f'<sheet name="{escape(s.name)}" sheetId="{i}" r:id="rId{i}"/>' for i, s in enumerate(sheets, 1)) +
        f"</sheets><definedNames>{names}</definedNames></workbook>")
    parts["xl/_rels/workbook.xml.rels"] = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">' +
        "".join(f'<Relationship Id="rId{i}" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
                f'relationships/worksheet" Target="worksheets/sheet{i}.xml"/>' for i in range(1, len(sheets) + 1)) +
        f'<Relationship Id="rId{len(sheets) + 1}" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
        'relationships/styles" Target="styles.xml"/></Relationships>')
    parts["_rels/.rels"] = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
        'officeDocument" Target="xl/workbook.xml"/></Relationships>')
    parts["[Content_Types].xml"] = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.'
        'spreadsheetml.sheet.main+xml"/>'
        '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.'
        'spreadsheetml.styles+xml"/>' +
        "".join(f'<Override PartName="/xl/worksheets/sheet{i}.xml" ContentType="application/'
                'vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>' for i in range(1, len(sheets) + 1)) +
        "</Types>")
    order = ["[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/styles.xml"]
    order += [p for p in parts if p not in order]
    temporary = path + ".part"
    with zipfile.ZipFile(temporary, "w", zipfile.ZIP_DEFLATED) as z:
        for name in order:
            # A fixed date keeps the files the same from build to build.
            info = zipfile.ZipInfo(name, date_time=(2000, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, parts[name].encode("utf-8"))
    os.replace(temporary, path)


def quote_sheet(name):
    return "'" + name.replace("'", "''") + "'"


def absolute(area):
    first, last = area.split(":")
    return f"${''.join(c for c in first if c.isalpha())}${row_of(first)}:" \
           f"${''.join(c for c in last if c.isalpha())}${row_of(last)}"


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, sheets in TEMPLATES.items():
        write_workbook(os.path.join(folder, name), sheets)


if __name__ == "__main__":
    main()
