"""Reads the kept workbooks and documents back with LibreOffice (headless), a second reader that
is not ours: a workbook is opened with every formula recalculated and saved again, and each
formula's recalculated value must be the value its writer cached (a number the same number, an
error only where the test declared that error); a document is converted to text. A file that
LibreOffice refuses fails.

One LibreOffice run converts a batch of files; a run ends at the first file it cannot load and
converts none after it, so the files a run left out are converted again by the next one, the
first of them alone, to tell a refused file from one the run never reached.
"""
import datetime
import os
import shutil
import signal
import subprocess
import tempfile

import openpyxl
from openpyxl.utils.datetime import to_excel

# A run is handed at most this many files and this many characters of paths: LibreOffice stops
# reading its arguments, without a word, somewhere past 16 KB of names.
BATCH_FILES = 100
BATCH_CHARACTERS = 8000
RUN_SECONDS = 240

# Formulas whose value changes from one calculation to the next.
VOLATILE = ("NOW(", "TODAY(", "RAND(", "RANDBETWEEN(")

# Recalculate every formula of an Office Open XML workbook when loading it (LibreOffice's own
# default keeps the values the file carries).
PROFILE_SETTINGS = """<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" \
xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse">\
<value>0</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="ODFRecalcMode" oor:op="fuse">\
<value>0</value></prop></item>
</oor:items>
"""


def find_soffice():
    for candidate in ("soffice", "libreoffice"):
        found = shutil.which(candidate)
        if found:
            return found
    return None


def batches(paths):
    batch, characters = [], 0
    for path in paths:
        if batch and (len(batch) >= BATCH_FILES or characters + len(path) + 1 > BATCH_CHARACTERS):
            yield batch
            batch, characters = [], 0
        batch.append(path)
        characters += len(path) + 1
    if batch:
        yield batch


class LibreOffice:
    """Headless conversions with a profile of their own in a temporary folder."""

    def __init__(self, soffice):
        self.soffice = soffice
        self.profile = tempfile.mkdtemp(prefix="procyra-soffice-", dir="/tmp")
        os.makedirs(os.path.join(self.profile, "user"))
        with open(os.path.join(self.profile, "user", "registrymodifications.xcu"), "w", encoding="utf-8") as out:
            out.write(PROFILE_SETTINGS)

    def close(self):
        shutil.rmtree(self.profile, ignore_errors=True)

    def run(self, files, convert_to, in_filter, out_folder):
        """Converts `files` in one run; returns what the run said."""
        command = [self.soffice, "-env:UserInstallation=file://" + self.profile, "--headless", "--norestore",
                   "--nologo", "--infilter=" + in_filter, "--convert-to", convert_to, "--outdir", out_folder] + files
        process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                   start_new_session=True, env=dict(os.environ, SAL_USE_VCLPLUGIN="svp"))
        try:
            said, _ = process.communicate(timeout=RUN_SECONDS)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            said, _ = process.communicate()
            said += b"\n(stopped after %d seconds)" % RUN_SECONDS
        return said.decode("utf-8", "replace")

    def convert(self, paths, extension, convert_to, in_filter, out_folder):
        """Converts every path into out_folder (NAME.extension); returns {path: converted or None}
        and what the runs said about the refused ones."""
        def converted(path):
            made = os.path.join(out_folder, os.path.splitext(os.path.basename(path))[0] + "." + extension)
            return made if os.path.exists(made) else None

        results, said_about = {}, {}
        pending = list(paths)
        while pending:
            batch = next(batches(pending))
            pending = pending[len(batch):]
            said = self.run(batch, convert_to, in_filter, out_folder)
            missing = []
            for path in batch:
                results[path] = converted(path)
                if results[path] is None:
                    missing.append(path)
            if not missing:
                continue
            # The run stopped at or before the first file it left out: that one alone tells.
            first = missing[0]
            if len(batch) > 1:
                said = self.run([first], convert_to, in_filter, out_folder)
                results[first] = converted(first)
            if results[first] is None:
                said_about[first] = said.strip()
            pending = missing[1:] + pending
        return results, said_about


def comparable(value):
    """A cell value as a number where it is one (dates as their serial numbers)."""
    if isinstance(value, bool):
        return value
    if isinstance(value, (datetime.datetime, datetime.date, datetime.time)):
        return to_excel(value)
    if isinstance(value, datetime.timedelta):
        return value.total_seconds() / 86400.0
    return value


def same_value(cached, recalculated):
    cached, recalculated = comparable(cached), comparable(recalculated)
    if isinstance(cached, (int, float)) and isinstance(recalculated, (int, float)) \
            and not isinstance(cached, bool) and not isinstance(recalculated, bool):
        return abs(float(cached) - float(recalculated)) <= 1e-9 * max(1.0, abs(float(cached)))
    if recalculated is None:
        recalculated = ""
    if cached is None:
        cached = ""
    return cached == recalculated


def check_recalculated(name, original, converted, declared_errors):
    """Compares each formula of the kept workbook with LibreOffice's recalculated value; returns
    (checked, problems)."""
    formulas = openpyxl.load_workbook(original)
    cached = openpyxl.load_workbook(original, data_only=True)
    recalculated = openpyxl.load_workbook(converted, data_only=True)
    checked, problems = 0, []
    for sheet in formulas.worksheets:
        if sheet.title not in recalculated.sheetnames:
            problems.append("%s: LibreOffice lost the sheet %r" % (name, sheet.title))
            continue
        cached_sheet, recalculated_sheet = cached[sheet.title], recalculated[sheet.title]
        for row in sheet.iter_rows():
            for cell in row:
                if cell.data_type != "f" or not isinstance(cell.value, str):
                    continue
                formula = cell.value
                if any(word in formula.upper() for word in VOLATILE):
                    continue
                where = "%s!%s" % (sheet.title, cell.coordinate)
                kept = cached_sheet[cell.coordinate]
                again = recalculated_sheet[cell.coordinate]
                declared = declared_errors.get(where)
                checked += 1
                if again.data_type == "e":
                    if declared != again.value:
                        problems.append("%s %s %s recalculates to the error %s (cached %r)"
                                        % (name, where, formula, again.value, kept.value))
                    elif kept.data_type != "e" or kept.value != again.value:
                        problems.append("%s %s %s caches %r, not the error %s"
                                        % (name, where, formula, kept.value, again.value))
                    continue
                if kept.data_type == "e":
                    problems.append("%s %s %s caches the error %s, LibreOffice computes %r"
                                    % (name, where, formula, kept.value, again.value))
                    continue
                if kept.value is None:
                    continue  # no value written to compare with
                if not same_value(kept.value, again.value):
                    problems.append("%s %s %s caches %r, LibreOffice computes %r"
                                    % (name, where, formula, kept.value, again.value))
    return checked, problems


def check_with_libreoffice(workbooks, documents):
    """workbooks: [(name, path, {cell: declared error})]; documents: [(name, path)]. Returns
    (passed, problems)."""
    soffice = find_soffice()
    if soffice is None:
        return 0, ["LibreOffice (soffice) is not installed: the kept files were not read back by it "
                   "(tools/setup.sh installs libreoffice-calc-nogui and libreoffice-writer-nogui)"]
    office = LibreOffice(soffice)
    out_folder = tempfile.mkdtemp(prefix="procyra-converted-", dir="/tmp")
    passed, problems = 0, []
    try:
        if workbooks:
            books = os.path.join(out_folder, "workbooks")
            os.makedirs(books)
            paths = [path for _, path, _ in workbooks]
            results, said = office.convert(paths, "xlsx", "xlsx:Calc MS Excel 2007 XML", "Calc MS Excel 2007 XML", books)
            for name, path, declared in workbooks:
                converted = results.get(path)
                if converted is None:
                    problems.append("%s: LibreOffice refuses the workbook: %s" % (name, said.get(path, "")))
                    continue
                try:
                    checked, found = check_recalculated(name, path, converted, declared)
                except Exception as error:  # openpyxl cannot read what LibreOffice saved
                    problems.append("%s: LibreOffice's copy cannot be read: %s" % (name, error))
                    continue
                problems.extend(found)
                passed += checked - len(found)
        if documents:
            texts = os.path.join(out_folder, "documents")
            os.makedirs(texts)
            paths = [path for _, path in documents]
            results, said = office.convert(paths, "txt", "txt:Text (encoded):UTF8", "Rich Text Format", texts)
            for name, path in documents:
                if results.get(path) is None:
                    problems.append("%s: LibreOffice refuses the document: %s" % (name, said.get(path, "")))
                else:
                    passed += 1
    finally:
        office.close()
        shutil.rmtree(out_folder, ignore_errors=True)
    return passed, problems
