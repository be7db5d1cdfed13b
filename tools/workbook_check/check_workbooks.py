#!/usr/bin/python3
"""Reads the workbooks that the tests kept (platform/testing/workbook_check.h) with openpyxl, a
reader of its own, and checks that every listed cell holds what its writer meant: a number as a
number, a date as a date, a formula as a formula and a text as a text.

Usage: check_workbooks.py FOLDER NAME...   (each NAME must have NAME.xlsx and NAME.expect)
A line of NAME.expect is a cell reference, a kind and a value (platform/testing/workbook_check.h);
the kinds 'p' (print area), 'r' and 'c' (the rows and columns that begin a page) name a sheet
instead ("-" the first).
Prints one line per failed cell and ends with 'N passed, N failed'.
"""
import datetime
import os
import sys

import openpyxl


def print_area_of(sheet):
    """The sheet's print area as "A1:B2", without sheet name and dollar signs ("" when none)."""
    area = sheet.print_area
    if isinstance(area, (list, tuple)):
        area = ",".join(area)
    if not area:
        return ""
    parts = []
    for part in area.split(","):
        parts.append(part.split("!")[-1].replace("$", ""))
    return ",".join(parts)


def page_starts(breaks):
    """The rows (columns) at which a page break begins a new page, as "4,9"."""
    return ",".join(str(b.id + 1) for b in sorted(breaks.brk, key=lambda b: b.id))


def check_sheet(sheet, kind, expected):
    if kind == "p":
        found = print_area_of(sheet)
        return None if found == expected else "has the print area %r, not %r" % (found, expected)
    if kind in "rc":
        found = page_starts(sheet.row_breaks if kind == "r" else sheet.col_breaks)
        what = "rows" if kind == "r" else "columns"
        return None if found == expected else "begins pages at the %s %r, not %r" % (what, found, expected)
    return "has an unknown expectation %r" % kind


def check_cell(book, reference, kind, expected):
    sheet = book.worksheets[0]
    if kind in "prc":
        # A sheet's own setting: the reference names the sheet ("-" the first).
        if reference != "-":
            sheet = book[reference.strip("'")]
        return check_sheet(sheet, kind, expected)
    if "!" in reference:
        name, reference = reference.split("!", 1)
        sheet = book[name.strip("'")]
    cell = sheet[reference]
    value = cell.value
    if kind == "n":
        number, _, number_format = expected.partition("|")
        if cell.data_type != "n" or isinstance(value, (bool, datetime.datetime)) or value is None:
            return "is %r (%s), not the number %s" % (value, cell.data_type, number)
        if abs(float(value) - float(number)) > 1e-9 * max(1.0, abs(float(number))):
            return "holds %r, not %s" % (value, number)
        if number_format and cell.number_format != number_format:
            return "has the format %r, not %r" % (cell.number_format, number_format)
        return None
    if kind == "s":
        if cell.data_type != "s" or value != expected:
            return "is %r (%s), not the text %r" % (value, cell.data_type, expected)
        return None
    if kind == "f":
        if cell.data_type != "f" or value != expected:
            return "is %r (%s), not the formula %r" % (value, cell.data_type, expected)
        return None
    if kind == "m":
        if cell.number_format != expected:
            return "has the format %r, not %r" % (cell.number_format, expected)
        return None
    if kind == "d":
        if not isinstance(value, datetime.datetime) or not cell.is_date:
            return "is %r (%s), not a date" % (value, cell.data_type)
        if value.strftime("%Y-%m-%d %H:%M:%S") != expected:
            return "holds %s, not %s" % (value, expected)
        return None
    return "has an unknown expectation %r" % kind


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    folder, names = sys.argv[1], sys.argv[2:]
    passed = failed = 0
    for name in names:
        workbook = os.path.join(folder, name + ".xlsx")
        expect = os.path.join(folder, name + ".expect")
        if not os.path.exists(workbook) or not os.path.exists(expect):
            print("%s: no workbook kept by its writer's test" % name)
            failed += 1
            continue
        try:
            book = openpyxl.load_workbook(workbook)
        except Exception as error:  # the reader refuses the file
            print("%s: cannot be read: %s" % (name, error))
            failed += 1
            continue
        with open(expect, encoding="utf-8") as lines:
            for line in lines:
                line = line.rstrip("\n")
                if not line:
                    continue
                reference, kind, expected = line.split("\t", 2)
                problem = check_cell(book, reference, kind, expected)
                if problem:
                    print("%s %s %s" % (name, reference, problem))
                    failed += 1
                else:
                    passed += 1
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
