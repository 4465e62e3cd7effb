#!/usr/bin/env python3
"""Reads an exported view back as a spreadsheet program would and prints it as JSON.

Usage: read_export.py csv-utf8|csv-cp932|xlsx FILE

Each cell is [kind, value]: "n" with a number, "s" with a text, "" with null for an empty cell.
For a workbook it also gives, per column, the width and the number formats of the data cells,
the header row's boldness and the rows that are bold on a filled background.
"""
import csv
import io
import json
import sys


def read_csv(path, encoding):
    data = open(path, "rb").read()
    bom = data.startswith(b"\xef\xbb\xbf")
    text = data.decode("utf-8-sig" if encoding == "utf-8" else "cp932")
    rows = [[["s", cell] for cell in row] for row in csv.reader(io.StringIO(text, newline=""))]
    return {"bom": bom, "crlf": b"\r\n" in data and b"\n" not in data.replace(b"\r\n", b""), "rows": rows}


def read_xlsx(path):
    import openpyxl

    sheet = openpyxl.load_workbook(path).active
    rows = []
    for row in sheet.iter_rows():
        cells = []
        for cell in row:
            if cell.value is None:
                cells.append(["", None])
            elif isinstance(cell.value, (int, float)):
                cells.append(["n", cell.value])
            else:
                cells.append(["s", str(cell.value)])
        rows.append(cells)
    widths = []
    formats = []
    for index in range(1, sheet.max_column + 1):
        letter = openpyxl.utils.get_column_letter(index)
        widths.append(sheet.column_dimensions[letter].width)
        formats.append(sorted({sheet.cell(r, index).number_format for r in range(2, sheet.max_row + 1)}))
    header_bold = all(cell.font.bold for cell in sheet[1])
    marked = [r for r in range(2, sheet.max_row + 1)
              if sheet.cell(r, 1).font.bold and sheet.cell(r, 1).fill.fill_type == "solid"]
    return {"sheet": sheet.title, "rows": rows, "widths": widths, "formats": formats,
            "headerBold": header_bold, "markedRows": marked}


def main():
    kind, path = sys.argv[1], sys.argv[2]
    if kind == "xlsx":
        result = read_xlsx(path)
    else:
        result = read_csv(path, "utf-8" if kind == "csv-utf8" else "cp932")
    json.dump(result, sys.stdout, ensure_ascii=False)


main()
