#!/usr/bin/env python3
# Reads a saved workbook with openpyxl, a reader of its own, and prints what a spreadsheet
# program would take from it as JSON: per sheet its cells (value, type, number format, bold),
# each row's outline level, the frozen cell and the column widths.
import datetime
import json
import sys

import openpyxl
from openpyxl.utils import get_column_letter

book = openpyxl.load_workbook(sys.argv[1])
sheets = []
for sheet in book.worksheets:
    rows = []
    levels = []
    for index, row in enumerate(sheet.iter_rows(), start=1):
        cells = []
        for cell in row:
            value = cell.value
            if value is None:
                kind = "empty"
            elif isinstance(value, (datetime.datetime, datetime.date)):
                kind = "date"
                value = value.isoformat()
            elif isinstance(value, (int, float)):
                kind = "number"
            else:
                kind = "text"
            cells.append({"value": value, "type": kind, "format": cell.number_format,
                          "bold": bool(cell.font and cell.font.b)})
        rows.append(cells)
        levels.append(sheet.row_dimensions[index].outline_level or 0)
    widths = [sheet.column_dimensions[get_column_letter(i)].width
              for i in range(1, sheet.max_column + 1)]
    sheets.append({"title": sheet.title, "rows": rows, "levels": levels,
                   "freeze": sheet.freeze_panes or "", "widths": widths,
                   "summaryBelow": sheet.sheet_properties.outlinePr.summaryBelow
                   if sheet.sheet_properties.outlinePr else True})
json.dump(sheets, sys.stdout)
