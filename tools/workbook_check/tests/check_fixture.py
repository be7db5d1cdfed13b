#!/usr/bin/python3
"""Shows that the reader check fails where it must: workbooks made here by hand, one fault each, go
through check_workbooks.py, and a refused file in the middle of one LibreOffice run must not hide
the files after it.

Usage: check_fixture.py FOLDER   (made afresh)
"""
import os
import shutil
import subprocess
import sys
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))


PARTS = {
    "[Content_Types].xml": '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Override PartName="/xl/workbook.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
    '<Override PartName="/xl/worksheets/sheet1.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/></Types>',
    "_rels/.rels": '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
    '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
    'officeDocument" Target="xl/workbook.xml"/></Relationships>',
    "xl/workbook.xml": '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
    '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
    'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
    '<sheets><sheet name="Data" sheetId="1" r:id="rId1"/></sheets></workbook>',
    "xl/_rels/workbook.xml.rels": '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
    '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
    'worksheet" Target="worksheets/sheet1.xml"/></Relationships>',
}


def workbook(path, cells):
    """A one-sheet workbook "Data": A1 holds 2, A2 the given cell XML."""
    sheet = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
             '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
             '<row r="1"><c r="A1"><v>2</v></c></row><row r="2">%s</row></sheetData></worksheet>' % cells)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, text in PARTS.items():
            archive.writestr(name, text)
        archive.writestr("xl/worksheets/sheet1.xml", sheet)


def main():
    folder = sys.argv[1]
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(os.path.join(folder, "documents"))
    cases = [
        # name, A2 (None: not a workbook), expectations, the line the check must print ("" none)
        ("right", '<c r="A2"><f>A1*3</f><v>6</v></c>', "A2\tf\t=A1*3\n", ""),
        # A file LibreOffice refuses ends its run: the files after it are still read.
        ("refused", None, "", "refused: LibreOffice refuses the workbook"),
        ("stale", '<c r="A2"><f>A1*3</f><v>5</v></c>', "", "stale Data!A2 =A1*3 caches 5, LibreOffice computes 6"),
        ("hidden", '<c r="A2"><f>A1/0</f><v>0</v></c>', "",
         "hidden Data!A2 =A1/0 recalculates to the error #DIV/0! (cached 0)"),
        ("declared", '<c r="A2" t="e"><f>A1/0</f><v>#DIV/0!</v></c>', "A2\te\t#DIV/0!\n", ""),
        ("undeclared", '<c r="A2" t="e"><f>A1/0</f><v>#DIV/0!</v></c>', "",
         "undeclared Data!A2 =A1/0 recalculates to the error #DIV/0! (cached '#DIV/0!')"),
        ("wrong_error", '<c r="A2"><f>A1/0</f><v>0</v></c>', "A2\te\t#DIV/0!\n",
         "wrong_error A2 caches 0 (n), not the error #DIV/0!"),
    ]
    for name, cell, expect, _ in cases:
        path = os.path.join(folder, name + ".xlsx")
        if cell is None:
            with open(path, "wb") as out:
                out.write(b"PK\x03\x04 not a workbook")
        else:
            workbook(path, cell)
        with open(os.path.join(folder, name + ".expect"), "w", encoding="utf-8") as out:
            out.write(expect)
    with open(os.path.join(folder, "documents", "letter.rtf"), "w", encoding="ascii") as out:
        out.write("{\\rtf1\\ansi Dear reader\\par}")
    run = subprocess.run([sys.executable, os.path.join(os.path.dirname(HERE), "check_workbooks.py"), folder]
                         + [name for name, _, _, _ in cases] + ["--documents", os.path.join(folder, "documents"),
                                                                  "letter", "lost"],
                         stdout=subprocess.PIPE, universal_newlines=True)
    said = run.stdout.splitlines()
    failures = []
    for _, _, _, line in cases:
        if line and not any(s.startswith(line) for s in said):
            failures.append("the check did not say: %s" % line)
    if "lost: no document kept by its writer's test" not in said:
        failures.append("a missing document was not named")
    if run.returncode == 0 or not said or said[-1] != "5 passed, 8 failed":
        failures.append("the check's count is not 5 passed, 8 failed")
    for line in said:
        if line.startswith(("right ", "declared ", "letter")):
            failures.append("a sound file failed: " + line)

    for failure in failures:
        print(failure)
    if failures:
        print("check output:\n" + run.stdout)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
