#!/usr/bin/python3
"""Reads the workbooks that the tests kept (platform/testing/workbook_check.h) with openpyxl, a
reader of its own, and checks that every listed cell holds what its writer meant: a number as a
number, a date as a date, a formula as a formula and a text as a text. Then LibreOffice reads the
workbooks and the kept documents back (libreoffice_check.py): a file it refuses fails, and so does
a formula whose recalculated value is an error the test did not declare or differs from the value
its writer cached.

Usage: check_workbooks.py FOLDER NAME... [--documents FOLDER [NAME...]]
Each NAME must have NAME.xlsx and NAME.expect in the first folder; every NAME.rtf of the second
folder is converted, and each NAME listed after it must be there.
A line of NAME.expect is a cell reference, a kind and a value (platform/testing/workbook_check.h),
the value with its line breaks, tabs and backslashes written as \\n, \\r, \\t and \\\\; the kinds 'p'
(print area), 'r' and 'c' (the rows and columns that begin a page) name a sheet instead ("-" the
first).
Prints one line per failed cell and ends with 'N passed, N failed'.
"""
import datetime
import os
import sys

import openpyxl

from libreoffice_check import check_with_libreoffice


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


def unescape(text):
    """An expectation's value: \\n, \\r, \\t and \\\\ back to what they stand for."""
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            out.append({"n": "\n", "r": "\r", "t": "\t"}.get(text[i + 1], text[i + 1]))
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def sheet_and_cell(book, reference):
    """The sheet a cell reference names (the first when none) and the cell's own reference."""
    if "!" in reference:
        name, reference = reference.split("!", 1)
        return book[name.strip("'")], reference
    return book.worksheets[0], reference


def check_cell(book, values, reference, kind, expected):
    sheet = book.worksheets[0]
    if kind in "prc":
        # A sheet's own setting: the reference names the sheet ("-" the first).
        if reference != "-":
            sheet = book[reference.strip("'")]
        return check_sheet(sheet, kind, expected)
    if kind == "e":
        # A formula meant to give an error: the file caches that error.
        sheet, reference = sheet_and_cell(values, reference)
        cell = sheet[reference]
        if cell.data_type != "e" or cell.value != expected:
            return "caches %r (%s), not the error %s" % (cell.value, cell.data_type, expected)
        return None
    sheet, reference = sheet_and_cell(book, reference)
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
    arguments = sys.argv[1:]
    documents_folder, document_names = None, []
    if "--documents" in arguments:
        at = arguments.index("--documents")
        if at + 1 >= len(arguments):
            print(__doc__)
            return 2
        documents_folder, document_names = arguments[at + 1], arguments[at + 2:]
        arguments = arguments[:at]
    if len(arguments) < 2:
        print(__doc__)
        return 2
    folder, names = arguments[0], arguments[1:]
    passed = failed = 0
    kept = []  # (name, workbook, {"Sheet!A1": declared error}) for LibreOffice
    for name in names:
        workbook = os.path.join(folder, name + ".xlsx")
        expect = os.path.join(folder, name + ".expect")
        if not os.path.exists(workbook) or not os.path.exists(expect):
            print("%s: no workbook kept by its writer's test" % name)
            failed += 1
            continue
        try:
            book = openpyxl.load_workbook(workbook)
            values = openpyxl.load_workbook(workbook, data_only=True)
        except Exception as error:  # the reader refuses the file
            print("%s: cannot be read: %s" % (name, error))
            failed += 1
            kept.append((name, workbook, {}))  # and LibreOffice's word on it too
            continue
        declared = {}
        kept.append((name, workbook, declared))
        with open(expect, encoding="utf-8") as lines:
            for line in lines:
                line = line.rstrip("\n")
                if not line:
                    continue
                reference, kind, expected = line.split("\t", 2)
                expected = unescape(expected)
                if kind == "e":
                    sheet, cell = sheet_and_cell(book, reference)
                    declared["%s!%s" % (sheet.title, cell)] = expected
                problem = check_cell(book, values, reference, kind, expected)
                if problem:
                    print("%s %s %s" % (name, reference, problem))
                    failed += 1
                else:
                    passed += 1
    documents = []
    if documents_folder is not None:
        found = sorted(entry[:-4] for entry in os.listdir(documents_folder)
                       if entry.endswith(".rtf")) if os.path.isdir(documents_folder) else []
        for name in document_names:
            if name not in found:
                print("%s: no document kept by its writer's test" % name)
                failed += 1
        documents = [(name, os.path.join(documents_folder, name + ".rtf")) for name in found]
    office_passed, problems = check_with_libreoffice(kept, documents)
    for problem in problems:
        print(problem)
    passed += office_passed
    failed += len(problems)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
