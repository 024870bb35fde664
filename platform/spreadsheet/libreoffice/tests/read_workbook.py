#!/usr/bin/python3
"""Prints what a stored workbook holds, one fact a line, as independent
readers see it: openpyxl for .xlsx and .xlsm, xlrd for .xls, the zip
container's content for the comments of an .ods.

  name <scope: 0 workbook, else sheet number> <name> <sheet> <row> <column>
  cell <sheet> <row> <column> <text|number|time> <value>
  format <sheet> <row> <column> <number format>
  comment <sheet> <row> <column>
  vba
"""
import datetime
import re
import sys
import zipfile

path = sys.argv[1]
kind = path.rsplit(".", 1)[-1].lower()


def number(value):
    return repr(float(value))


def format_code(code):
    # The office tags the codes it stores with the en-US locale.
    return code[len("[$-409]"):] if code.startswith("[$-409]") else code


if kind in ("xlsx", "xlsm"):
    import openpyxl
    from openpyxl.utils.cell import range_boundaries

    book = openpyxl.load_workbook(path, keep_vba=True)
    for name in book.defined_names.definedName:
        scope = 0 if name.localSheetId is None else int(name.localSheetId) + 1
        for title, cells in name.destinations:
            col, row, _, _ = range_boundaries(cells.replace("$", ""))
            print("name", scope, name.name, book.sheetnames.index(title) + 1, row, col)
    for index, sheet in enumerate(book.worksheets, 1):
        for row in sheet.iter_rows():
            for cell in row:
                if isinstance(cell.value, (datetime.time, datetime.datetime)):
                    print("cell", index, cell.row, cell.column, "time", cell.value.isoformat())
                elif cell.value is not None:
                    is_text = isinstance(cell.value, str)
                    print("cell", index, cell.row, cell.column, "text" if is_text else "number",
                          cell.value if is_text else number(cell.value))
                if cell.value is not None:
                    print("format", index, cell.row, cell.column, format_code(cell.number_format))
                if cell.comment is not None:
                    print("comment", index, cell.row, cell.column)
    if book.vba_archive is not None:
        print("vba")
elif kind == "xls":
    import xlrd

    book = xlrd.open_workbook(path, formatting_info=True)
    for name in book.name_obj_list:
        if name.hidden or not name.result or name.result.kind != xlrd.oREF:
            continue
        scope = 0 if name.scope < 0 else name.scope + 1
        sheet, first_row, _, first_col, _ = name.area2d()
        print("name", scope, name.name, sheet.number + 1, first_row + 1, first_col + 1)
    for index in range(book.nsheets):
        sheet = book.sheet_by_index(index)
        for r in range(sheet.nrows):
            for c in range(sheet.ncols):
                cell = sheet.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_TEXT:
                    print("cell", index + 1, r + 1, c + 1, "text", cell.value)
                elif cell.ctype == xlrd.XL_CELL_NUMBER:
                    print("cell", index + 1, r + 1, c + 1, "number", number(cell.value))
                if cell.ctype in (xlrd.XL_CELL_TEXT, xlrd.XL_CELL_NUMBER):
                    key = book.xf_list[cell.xf_index].format_key
                    print("format", index + 1, r + 1, c + 1, format_code(book.format_map[key].format_str))
        for (r, c) in sheet.cell_note_map:
            print("comment", index + 1, r + 1, c + 1)
elif kind == "ods":
    with zipfile.ZipFile(path) as container:
        content = container.read("content.xml").decode("utf-8")
    print("comments", len(re.findall(r"<office:annotation[ >]", content)))
else:
    sys.exit("unknown kind " + kind)
