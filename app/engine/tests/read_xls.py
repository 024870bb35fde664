"""Prints the cells of the first sheet of an .xls file, read with xlrd.

Default: the cell values as CSV, one line per row, every row as wide as the
sheet; a whole number without its ".0", texts as they stand.
--formats: one line per filled cell: row, column (from 1), cell kind, format
string and horizontal alignment, tab-separated.
"""
import csv
import sys

import xlrd


def shown(cell):
    if cell.ctype == xlrd.XL_CELL_NUMBER:
        value = cell.value
        return str(int(value)) if value.is_integer() else repr(value)
    return str(cell.value)


def main():
    formats = sys.argv[1] == "--formats"
    book = xlrd.open_workbook(sys.argv[-1], formatting_info=formats)
    sheet = book.sheet_by_index(0)
    if formats:
        for r in range(sheet.nrows):
            for c in range(sheet.ncols):
                cell = sheet.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_EMPTY:
                    continue
                xf = book.xf_list[cell.xf_index]
                kind = xlrd.sheet.ctype_text[cell.ctype]
                print(f"{r + 1}\t{c + 1}\t{kind}\t{book.format_map[xf.format_key].format_str}"
                      f"\t{xf.alignment.hor_align}")
        return
    out = csv.writer(sys.stdout, lineterminator="\n")
    for r in range(sheet.nrows):
        out.writerow([shown(sheet.cell(r, c)) for c in range(sheet.ncols)])


if __name__ == "__main__":
    main()
