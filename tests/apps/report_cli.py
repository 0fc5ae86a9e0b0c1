#!/usr/bin/python3
"""The batch command vnmrtgen-report on the demo database: --help, the --list calls, the exit status and
exact message of input and validation errors, the dispatch to a builder and the files it writes, and where
those files may go (never over the database, into devices, FIFOs and pipes), with texts that XML forbids.

    report_cli.py VNMRTGEN_REPORT DATABASE

Each case is a row: arguments, expected exit status, and either the exact stderr message or lines that
stdout must hold. Exits 1 when a case fails.
"""
import hashlib
import os
import re
import resource
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import threading
import time

from report_standby import verdict

PERIOD = ["--from", "01/03/2026", "--to", "31/03/2026"]


ENV = dict(os.environ, QT_QPA_PLATFORM="offscreen")


def run_cases(command, cases):
    """Runs (name, arguments, exit status, exact stderr message or None, stdout lines) rows; returns failures."""
    failures = 0
    for name, args, status, message, lines in cases:
        run = subprocess.run([command] + args, capture_output=True, text=True, env=ENV, timeout=120)
        problems = []
        if run.returncode != status:
            problems.append("exit status %d, expected %d" % (run.returncode, status))
        if message is not None and run.stderr != message + "\n":
            problems.append("stderr %r, expected %r" % (run.stderr, message + "\n"))
        if status != 0 and run.stdout:
            problems.append("stdout not empty: %r" % run.stdout[:200])
        if status == 0 and run.stderr:
            problems.append("stderr not empty: %r" % run.stderr[:200])
        for line in lines:
            if line not in run.stdout.splitlines() and line not in run.stdout:
                problems.append("stdout lacks %r" % line)
        failures += verdict(name, problems)
    return failures


def checksum(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def output_checks(command, database, out_dir):
    """Where the files go. Works on a copy of the database, which some cases try to overwrite."""
    work = os.path.join(out_dir, "salidas")
    os.makedirs(work)
    db = os.path.join(work, "nomina.sqlite")
    shutil.copyfile(database, db)
    before = checksum(db)
    spelt = os.path.join(work, "..", "salidas", ".", "nomina.sqlite")
    run4 = ["--db", db, "--company", "1", "--type", "4"] + PERIOD
    pdf = os.path.join(work, "a.pdf")
    cases = [
        ("pdf over the database, spelt otherwise", run4 + ["--pdf", spelt], 2,
         "El archivo de salida '%s' es la base de datos que se lee; elija otro nombre." % spelt, []),
        ("the same file for both outputs", run4 + ["--pdf", pdf, "--xlsx", os.path.join(work, "..", "salidas", "a.pdf")],
         2, "--pdf y --xlsx nombran el mismo archivo: '%s'." % os.path.join(work, "..", "salidas", "a.pdf"), []),
        ("empty output path", run4 + ["--pdf", ""], 2, "Falta el nombre del archivo de --pdf.", []),
        ("both outputs to standard output", run4 + ["--pdf", "-", "--xlsx", "-"], 2,
         "Solo uno de --pdf y --xlsx puede ir a la salida estándar (-).", []),
        ("a full device", run4 + ["--pdf", "/dev/full"], 1,
         "No se pudo escribir el archivo '/dev/full': no hay espacio en el disco", []),
        ("refused locator, password masked", ["--db", "postgresql://root:secret@localhost:5432/db?sslmod=disable",
                                              "--list", "companies"], 2,
         "El localizador de base de datos 'postgresql://root:***@localhost:5432/db?sslmod=disable' no es válido: "
         "el parámetro 'sslmod' no es una opción de conexión de PostgreSQL que se admita.", []),
    ]
    failures = run_cases(command, cases)
    problems = []
    if checksum(db) != before:
        problems.append("the database changed")
    leftovers = sorted(set(os.listdir(work)) - {"nomina.sqlite"})
    if leftovers:
        problems.append("refused runs left files: %r" % leftovers)
    failures += verdict("refusals leave the database and the folder as they were", problems)

    # Standard output into a pipe, and a FIFO read by another reader.
    run = subprocess.run([command] + run4 + ["--pdf", "-"], capture_output=True, env=ENV, timeout=120)
    failures += verdict("--pdf - writes the PDF into the pipe",
                       [] if run.returncode == 0 and run.stdout.startswith(b"%PDF-") and b"%%EOF" in run.stdout[-64:]
                       else ["exit %d, %d bytes, stderr %r" % (run.returncode, len(run.stdout), run.stderr)])
    fifo = os.path.join(work, "tuberia")
    os.mkfifo(fifo)
    received = {}

    def read_fifo():
        with open(fifo, "rb") as f:
            received["data"] = f.read()
    reader = threading.Thread(target=read_fifo)
    reader.start()
    run = subprocess.run([command] + run4 + ["--xlsx", fifo], capture_output=True, env=ENV, timeout=120)
    reader.join(60)
    data = received.get("data", b"")
    problems = [] if run.returncode == 0 and data.startswith(b"PK\x03\x04") else [
        "exit %d, %d bytes read, stderr %r" % (run.returncode, len(data), run.stderr)]
    if not stat.S_ISFIFO(os.lstat(fifo).st_mode):
        problems.append("the FIFO was replaced")
    failures += verdict("a FIFO gets the spreadsheet and stays a FIFO", problems)

    failures += both_or_neither(command, db, work)
    failures += full_disk(command, db, work)
    failures += reproducible(command, db, work)
    failures += layout_folder(command, db, work)
    failures += data_spreadsheet(command, db, work)
    failures += forbidden_characters(command, db, work)
    failures += staff_spreadsheet(command, db, work)
    return failures


def both_or_neither(command, db, work):
    """--pdf and --xlsx land together: when the spreadsheet cannot be written, the old PDF stays, and no
    new file is left beside either."""
    folder = os.path.join(work, "par")
    os.makedirs(os.path.join(folder, "carpeta"))
    old = {"a.pdf": b"%PDF- anterior", "b.xlsx": b"PK anterior", "archivo": b"no es una carpeta"}
    for name, data in old.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    failures = 0
    for why, xlsx, cause in [("its folder is a file", os.path.join(folder, "archivo", "b.xlsx"),
                              "una parte de la ruta no es una carpeta"),
                             ("a folder in its place", os.path.join(folder, "carpeta"), "es una carpeta")]:
        run = subprocess.run([command, "--db", db, "--company", "1", "--type", "4", "--pdf",
                              os.path.join(folder, "a.pdf"), "--xlsx", xlsx] + PERIOD,
                             capture_output=True, text=True, env=ENV, timeout=120)
        problems = []
        if run.returncode != 1 or run.stderr != "No se pudo escribir el archivo '%s': %s\n" % (xlsx, cause):
            problems.append("exit %d, stderr %r" % (run.returncode, run.stderr))
        for name, data in old.items():
            with open(os.path.join(folder, name), "rb") as f:
                if f.read() != data:
                    problems.append(name + " changed")
        if sorted(os.listdir(folder)) != sorted(list(old) + ["carpeta"]) or os.listdir(os.path.join(folder, "carpeta")):
            problems.append("files left: %r" % sorted(os.listdir(folder)))
        failures += verdict("spreadsheet refused (%s): the old PDF stays" % why, problems)
    return failures


def full_disk(command, db, work):
    """The disk fills in the middle of the export: a device that is always full, and a file-size limit
    standing for a full disk under a regular file. Exit 1 with the cause, the earlier files as they were."""
    folder = os.path.join(work, "lleno")
    os.makedirs(folder)
    old = {"a.pdf": b"%PDF- anterior", "b.xlsx": b"PK anterior"}
    for name, data in old.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    base = [command, "--db", db, "--company", "1", "--type", "4"] + PERIOD
    failures = 0
    run = subprocess.run(base + ["--pdf", "/dev/full"], capture_output=True, text=True, env=ENV, timeout=120)
    problems = [] if (run.returncode, run.stderr) == (
        1, "No se pudo escribir el archivo '/dev/full': no hay espacio en el disco\n") else [
        "exit %d, stderr %r" % (run.returncode, run.stderr)]
    failures += verdict("a full device: no space left, said in Spanish", problems)

    def limited():
        resource.setrlimit(resource.RLIMIT_FSIZE, (20000, resource.RLIM_INFINITY))
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)  # a write past the limit fails instead of killing
    pdf, xlsx = os.path.join(folder, "a.pdf"), os.path.join(folder, "b.xlsx")
    run = subprocess.run(base + ["--pdf", pdf, "--xlsx", xlsx], capture_output=True, text=True, env=ENV,
                         timeout=120, preexec_fn=limited)
    problems = []
    if run.returncode != 1 or run.stderr != (
            "No se pudo escribir el archivo '%s': el archivo supera el tamaño máximo permitido\n" % pdf):
        problems.append("exit %d, stderr %r" % (run.returncode, run.stderr))
    for name, data in old.items():
        with open(os.path.join(folder, name), "rb") as f:
            if f.read() != data:
                problems.append(name + " changed")
    if sorted(os.listdir(folder)) != sorted(old):
        problems.append("files left: %r" % sorted(os.listdir(folder)))
    failures += verdict("the disk fills mid-export: the earlier PDF and XLSX stay", problems)
    return failures


def reproducible(command, db, work):
    """With SOURCE_DATE_EPOCH, two runs a second apart give byte-identical PDF and XLSX files dated by it
    (a report with a chart, so pictures are covered); without it the workbook carries no date at all."""
    import zipfile
    base = [command, "--db", db, "--company", "1", "--type", "2", "--classes", "1,2"] + PERIOD
    epoch = dict(ENV, SOURCE_DATE_EPOCH="1798675200")  # 2026-12-31 00:00:00 UTC
    sums, problems = [], []
    for i in (1, 2):
        pdf, xlsx = os.path.join(work, "fijo%d.pdf" % i), os.path.join(work, "fijo%d.xlsx" % i)
        run = subprocess.run(base + ["--pdf", pdf, "--xlsx", xlsx], capture_output=True, text=True, env=epoch,
                             timeout=120)
        if run.returncode != 0:
            problems.append("run %d: exit %d %r" % (i, run.returncode, run.stderr))
            break
        sums.append((checksum(pdf), checksum(xlsx)))
        if i == 1:
            time.sleep(1.1)
    if len(sums) == 2:
        if sums[0] != sums[1]:
            problems.append("checksums differ: %r" % sums)
        with open(os.path.join(work, "fijo1.pdf"), "rb") as f:
            if b"/CreationDate (D:20261231000000+00'00')" not in f.read():
                problems.append("the PDF is not dated by SOURCE_DATE_EPOCH")
        with zipfile.ZipFile(os.path.join(work, "fijo1.xlsx")) as z:
            if b">2026-12-31T00:00:00Z</dcterms:created>" not in z.read("docProps/core.xml"):
                problems.append("the workbook is not dated by SOURCE_DATE_EPOCH")
    plain = os.path.join(work, "sin-fecha.xlsx")
    run = subprocess.run(base + ["--xlsx", plain], capture_output=True, text=True, env=ENV, timeout=120)
    with zipfile.ZipFile(plain) as z:
        if b"dcterms:created" in z.read("docProps/core.xml"):
            problems.append("a workbook dated without SOURCE_DATE_EPOCH")
    run = subprocess.run(base + ["--pdf", os.path.join(work, "mal.pdf")], capture_output=True, text=True,
                         env=dict(ENV, SOURCE_DATE_EPOCH="ayer"), timeout=120)
    if (run.returncode, run.stderr) != (1, "SOURCE_DATE_EPOCH debe ser un número de segundos desde 1970-01-01 "
                                           "(UTC); tiene 'ayer'.\n"):
        problems.append("malformed SOURCE_DATE_EPOCH: exit %d %r" % (run.returncode, run.stderr))
    return verdict("SOURCE_DATE_EPOCH makes the files reproducible", problems)


def layout_folder(command, db, work):
    """--export-layouts writes the built-in layouts; one changed in that folder and named with --layouts
    replaces the built-in one; a mistake in it is refused before the database is opened, as file:line: what."""
    import zipfile
    folder = os.path.join(work, "disenos")
    problems = []
    run = subprocess.run([command, "--export-layouts", folder], capture_output=True, text=True, env=ENV, timeout=60)
    layout = os.path.join(folder, "frxRptTotNomi.xml")
    if run.returncode != 0 or not os.path.exists(layout) or not os.path.isdir(os.path.join(folder, "fragments")):
        return verdict("layouts exported and replaced", ["export: exit %d %r" % (run.returncode, run.stderr)])
    run = subprocess.run([command, "--export-layouts", folder], capture_output=True, text=True, env=ENV, timeout=60)
    if run.returncode != 2 or "ya existe" not in run.stderr:
        problems.append("export over an earlier one: exit %d %r" % (run.returncode, run.stderr))

    with open(layout, encoding="utf-8") as f:
        original = f.read()
    with open(layout, "w", encoding="utf-8") as f:
        f.write(original.replace(">Valor Pagado<", ">Valor Girado<"))
    xlsx = os.path.join(work, "disenado.xlsx")
    report = [command, "--db", db, "--company", "1", "--type", "4"] + PERIOD + ["--xlsx", xlsx]
    run = subprocess.run(report + ["--layouts", folder], capture_output=True, text=True, env=ENV, timeout=120)
    if run.returncode != 0:
        problems.append("report with the folder: exit %d %r" % (run.returncode, run.stderr))
    else:
        with zipfile.ZipFile(xlsx) as z:
            strings = b"".join(z.read(n) for n in z.namelist() if n.startswith("xl/worksheets/"))
            if b"Valor Girado" not in strings or b"Valor Pagado" in strings:
                problems.append("the changed title is not in the workbook")

    lines = original.replace(">Valor Pagado<", ">Valor Girado<").split("\n")
    number = next(i for i, line in enumerate(lines) if "Valor Girado" in line) + 1
    lines[number - 1] = lines[number - 1].replace('align="center"', 'align="medio"')
    with open(layout, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    run = subprocess.run(report + ["--layouts", folder], capture_output=True, text=True, env=ENV, timeout=120)
    expected = "%s:%d: alineación desconocida: 'medio'\n" % (layout, number)
    if (run.returncode, run.stderr) != (2, expected):
        problems.append("layout with a mistake: exit %d %r, expected %r" % (run.returncode, run.stderr, expected))

    with open(layout, "w", encoding="utf-8") as f:
        f.write(original.replace("</memo>", "</memx>", 1))
    number = next(i for i, line in enumerate(original.split("\n")) if "</memo>" in line) + 1
    run = subprocess.run(report + ["--layouts", folder], capture_output=True, text=True, env=ENV, timeout=120)
    expected = "%s:%d: XML no válido: la etiqueta que cierra no es la que estaba abierta\n" % (layout, number)
    if (run.returncode, run.stderr) != (2, expected):
        problems.append("layout with a syntax error: exit %d %r, expected %r" % (run.returncode, run.stderr, expected))

    with open(os.path.join(folder, "frxRptTotNomina.xml"), "w") as f:
        f.write("<report/>")
    with open(layout, "w", encoding="utf-8") as f:
        f.write(original)
    run = subprocess.run(report + ["--layouts", folder], capture_output=True, text=True, env=ENV, timeout=120)
    if run.returncode != 0 or "no reemplaza ningún diseño del módulo" not in run.stderr:
        problems.append("a misspelt layout name: exit %d %r" % (run.returncode, run.stderr))
    return verdict("layouts exported, replaced and checked", problems)


def data_spreadsheet(command, db, work):
    """--xlsx-data: the data the cost-centre report read, one sheet per dataset, a bold frozen header with a
    filter over every row, amounts as numbers with two decimals; written together with the other files."""
    import openpyxl
    data, grid = os.path.join(work, "datos.xlsx"), os.path.join(work, "rejilla.xlsx")
    run = subprocess.run([command, "--db", db, "--company", "1", "--type", "4"] + PERIOD +
                         ["--xlsx", grid, "--xlsx-data", data], capture_output=True, text=True, env=ENV, timeout=120)
    if run.returncode != 0:
        return verdict("data spreadsheet", ["exit %d %r" % (run.returncode, run.stderr)])
    problems = []
    wb = openpyxl.load_workbook(data)
    ws = wb.worksheets[0]
    header = [c.value for c in ws[1]]
    if not header or not all(isinstance(v, str) and v for v in header) or not all(c.font.b for c in ws[1]):
        problems.append("header row %r" % header)
    if ws.freeze_panes != "A2":
        problems.append("frozen at %r" % ws.freeze_panes)
    if ws.max_row < 2 or ws.auto_filter.ref != "A1:%s%d" % (openpyxl.utils.get_column_letter(ws.max_column),
                                                           ws.max_row):
        problems.append("filter %r over %d rows" % (ws.auto_filter.ref, ws.max_row))
    amounts = [i for i, h in enumerate(header) if h and "VAL" in h.upper()]
    if not amounts:
        problems.append("no amount column in %r" % header)
    for row in ws.iter_rows(min_row=2):
        for i in amounts:
            c = row[i]
            if c.value is not None and (not isinstance(c.value, (int, float)) or c.number_format != "#,##0.00"):
                problems.append("%s: %r as %r" % (c.coordinate, c.value, c.number_format))
                break
        if len(problems) > 3:
            break
    for w in ws.column_dimensions.values():
        if w.width and not 8 <= w.width <= 61:
            problems.append("column width %r" % w.width)
    return verdict("--xlsx-data: typed cells, header, filter", problems)


def staff_rows(command, db, xlsx, classes):
    """The cells of report type 2 for the classes, row by row (times of day masked), or the failed run's
    description."""
    run = subprocess.run([command, "--db", db, "--company", "1", "--type", "2", "--classes", classes, "--xlsx", xlsx]
                         + PERIOD, capture_output=True, text=True, env=ENV, timeout=120)
    if run.returncode != 0:
        return "exit %d, stderr %r" % (run.returncode, run.stderr[:300])
    import openpyxl
    return [[re.sub(r"\b\d{1,2}:\d{2}(:\d{2})?\b", "hh:mm", c.value) if isinstance(c.value, str) else c.value
             for c in row if c.value is not None] for row in openpyxl.load_workbook(xlsx).active.iter_rows()]


def staff_spreadsheet(command, db, work):
    """Report type 2 as a spreadsheet: the cross-tab's figures are numbers, under its headers, with a TOTAL row.
    A class named many times is reported once: 40,000 names of four classes give the report of the four."""
    rows = staff_rows(command, db, os.path.join(work, "planta.xlsx"), "1,2,3,4")
    if isinstance(rows, str):
        return verdict("type 2 spreadsheet", [rows])
    problems = []
    repeated = staff_rows(command, db, os.path.join(work, "repetidas.xlsx"), ",".join(["1,2,3,4"] * 10000))
    if repeated != rows:
        problems.append("40,000 repeated classes: %r" % (repeated if isinstance(repeated, str) else
                                                         "%d rows against %d" % (len(repeated), len(rows))))
    headers = [i for i, r in enumerate(rows) if r[:1] == ["CARGO"]]
    totals = [r for r in rows if r[:1] == ["TOTAL"]]
    if not headers or not totals:
        problems.append("no cross-tab headers or TOTAL rows")
    for r in totals:
        if len(r) != 7 or not all(isinstance(v, (int, float)) for v in r[1:]):
            problems.append("TOTAL row is not six numbers: %r" % r)
    if headers and rows[headers[0]][1:] != ["PLANTA", "VACANTES", "INGRESOS", "RETIROS", "VACACIONES", "INCAPACIDADES"]:
        problems.append("cell titles %r" % rows[headers[0]])
    return verdict("type 2 spreadsheet: cross-tab figures are numbers, repeated classes count once", problems)


def forbidden_characters(command, db, work):
    """Control characters in the observations, the company name and the user code: the spreadsheet is
    still well-formed and opens; a vertical tab is a line break, the rest is left out."""
    import sqlite3
    conn = sqlite3.connect(db)
    conn.execute("UPDATE GN_EMPRE SET NOM_EMPR = ? WHERE COD_EMPR = 1", ("EMPRESA\x01 DE\x1b PRUEBA\ufffe",))
    conn.commit()
    conn.close()
    # Prototype 5 loses its concepts: the commissions report says so before it reads anything.
    conn = sqlite3.connect(db)
    conn.execute("DELETE FROM NM_PROTO WHERE COD_EMPR = 1 AND COD_PROT = 5")
    conn.commit()
    conn.close()
    failures = run_cases(command, [
        ("commissions of a prototype without concepts", ["--db", db, "--company", "1", "--type", "5", "--prototypes",
         "5", "--pdf", "-"] + PERIOD, 1, "El prototipo seleccionado no tiene conceptos asociados, por favor verifique.",
         []),
        ("levies of a company that configures no position", ["--db", db, "--company", "4", "--type", "8", "--pdf", "-"]
         + PERIOD, 1, "No ha parametrizado los cargos a consultar.", [])])
    xlsx = os.path.join(work, "control.xlsx")
    run = subprocess.run([command, "--db", db, "--company", "1", "--type", "3", "--kinds", "N",
                          "--user", "AD\x07MIN", "--observations", "Primera\x0bSegunda\x1b\x01\ufffe fin",
                          "--xlsx", xlsx] + PERIOD, capture_output=True, text=True, env=ENV, timeout=120)
    if run.returncode != 0:
        return failures + verdict("texts with control characters", ["exit %d, stderr %r" % (run.returncode, run.stderr)])
    problems = []
    try:
        import openpyxl
        values = [str(c.value) for row in openpyxl.load_workbook(xlsx).active.iter_rows() for c in row
                  if c.value is not None]
        if not any("Primera\nSegunda fin" in v for v in values):
            problems.append("observations not found as 'Primera\\nSegunda fin' in %r" % values[:40])
        if not any("EMPRESA DE PRUEBA" in v for v in values):
            problems.append("company name not found in %r" % values[:40])
    except Exception as e:  # a workbook that does not open is the fault under test
        problems.append("openpyxl: %s" % e)
    return failures + verdict("texts with control characters give a spreadsheet that opens", problems)


def main(command, database):
    out_dir = tempfile.mkdtemp(prefix="vnmrtgen-report-")
    pdf = os.path.join(out_dir, "informe.pdf")
    written = {name: os.path.join(out_dir, name) for name in ("type4.pdf", "type0.pdf", "type0.xlsx", "type9.xlsx")}
    db = ["--db", database]
    report = db + ["--company", "1"]

    # (name, arguments, exit status, exact stderr message or None, lines stdout must contain)
    cases = [
        ("help documents every option and the report types", ["--help"], 0, None,
         ["--" + o for o in ("db", "company", "type", "from", "to", "kinds", "classes", "prototypes", "account",
                             "observations", "pdf", "xlsx", "date-format", "user", "list")] +
         ["Conciliación de Nómina", "Gestión Humana", "Consolidado Vacaciones", "Estado de salida:",
          "  2  opciones o datos inválidos"]),
        ("version", ["--version"], 0, None, ["vnmrtgen-report 0."]),
        ("list companies", db + ["--list", "companies"], 0, None,
         ["1\tSERVICIOS TEMPORALES ANDINOS S.A.S.", "4\tCOMERCIALIZADORA DEL CARIBE S.A.S."]),
        ("list classes of a company", report + ["--list", "classes"], 0, None,
         ["1\tNOMINA ADMINISTRATIVA", "3\tCONDUCTORES"]),
        ("list prototypes of a company", report + ["--list", "prototypes"], 0, None,
         ["7\tCOMISIONES CONDUCTORES", "14\tRETENCION EN LA FUENTE"]),
        ("list classes needs a company", db + ["--list", "classes"], 2, "Falta la opción --company.", []),
        ("list of something else", db + ["--list", "employees"], 2,
         "--list admite companies, classes o prototypes, no 'employees'.", []),
        ("unknown company", db + ["--company", "9", "--list", "classes"], 2, "Empresa 9 no encontrada.", []),
        ("missing database file", ["--db", "/nonexistent/none.sqlite", "--list", "companies"], 1,
         "No se pudo abrir la base de datos '/nonexistent/none.sqlite': el archivo no existe.", []),
        # The parser's own faults, in Spanish; an option's value is the next argument, whatever it looks like.
        ("unknown option", db + ["--colour", "red"], 2,
         "Opción desconocida: --colour. Use --help para ver las opciones.", []),
        ("unknown options", db + ["--bogus", "--bogus=1", "-x", "--list", "classes"], 2,
         "Opciones desconocidas: --bogus, -x. Use --help para ver las opciones.", []),
        ("missing value", report + ["--type", "4", "--from"], 2, "Falta el valor de --from.", []),
        ("value given to a switch", ["--help=sí", "--observations", "--from"], 2,
         "La opción --help no admite un valor.", []),
        ("stray argument", db + ["--", "--list"], 2,
         "Argumento no reconocido: --list. Use --help para ver las opciones.", []),
        ("type out of range", report + ["--type", "11"] + PERIOD + ["--pdf", pdf], 2,
         "Tipo de reporte inválido: 11 (use 0 a 10).", []),
        ("no output file", report + ["--type", "4"] + PERIOD, 2, "Indique --pdf, --xlsx o ambos (o --xlsx-data).", []),
        ("unknown payroll kind letter", report + ["--type", "3", "--kinds", "NZ"] + PERIOD + ["--pdf", pdf], 2,
         "Tipo de nómina desconocido: 'Z' (use las letras NADCXPV).", []),
        ("unknown class", report + ["--type", "2", "--classes", "1,77"] + PERIOD + ["--pdf", pdf], 2,
         "Clase de nómina no encontrada...", []),
        ("unknown prototype", report + ["--type", "5", "--prototypes", "3,99"] + PERIOD + ["--pdf", pdf], 2,
         "Prototipo no encontrado...", []),
        # A list the chosen type's form does not show is refused, not ignored.
        ("classes for the novelty reconciliation", report + ["--type", "3", "--kinds", "N", "--classes", "1"] + PERIOD
         + ["--pdf", pdf], 2, "El tipo de reporte 3 (Conciliación de Novedades) no usa clases de nómina: quite "
         "--classes (sirve para los tipos 0 y 2).", []),
        ("prototypes for the cost-centre report", report + ["--type", "4", "--prototypes", "3"] + PERIOD
         + ["--pdf", pdf], 2, "El tipo de reporte 4 (Valor Nómina Centro de Costos) no usa prototipos: quite "
         "--prototypes (sirve para los tipos 0, 5 y 6).", []),
        ("class code that is no number", report + ["--type", "2", "--classes", "1,x"] + PERIOD + ["--pdf", pdf], 2,
         "Código de clase de nómina inválido: 'x'.", []),
        ("impossible start date", report + ["--type", "4", "--from", "31/02/2026", "--to", "31/03/2026",
                                            "--pdf", pdf], 2, "Fecha inicial inválida. Revise por favor.", []),
        ("type 10 with an impossible end date", report + ["--type", "10", "--kinds", "N", "--from", "01/01/2026",
                                                          "--to", "2026", "--pdf", pdf], 2,
         "Fecha final inválida. Revise por favor.", []),
        # The order of the rules is the form's (tests/forms); one rule shows that it reaches the command.
        ("account before date order", report + ["--type", "0", "--from", "31/03/2026", "--to", "01/03/2026",
                                                "--pdf", pdf], 2, "Debe ingresar una cuenta válida.", []),
        ("date format of the command line", report + ["--type", "4", "--date-format", "yyyy-MM-dd",
                                                      "--from", "01/03/2026", "--to", "2026-03-31", "--pdf", pdf],
         2, "Fecha inicial inválida. Revise por favor.", []),
        ("date format that is no date pattern", report + ["--type", "4", "--date-format", "dd.MM", "--pdf", pdf] +
         PERIOD, 2, "Formato de fecha inválido: 'dd.MM' (use por ejemplo dd/MM/yyyy).", []),
        # A day's name does not read back as a date.
        ("date format that prints no number", report + ["--type", "4", "--date-format", "dddd/MM/yyyy", "--pdf",
                                                        pdf] + PERIOD, 2,
         "Formato de fecha inválido: 'dddd/MM/yyyy' (use por ejemplo dd/MM/yyyy).", []),
        # A valid request runs its builder and writes the files asked for.
        ("valid request writes the report", report + ["--type", "4"] + PERIOD + ["--pdf", written["type4.pdf"]], 0,
         None, []),
        ("complete reconciliation writes the report",
         report + ["--type", "0", "--account", "250505", "--kinds", "NP", "--prototypes", "9", "--classes", "1,2",
                   "--observations", "Cierre de marzo"] + PERIOD + ["--pdf", written["type0.pdf"],
                                                                   "--xlsx", written["type0.xlsx"]], 0, None, []),
        ("date format applied to the period", report + ["--type", "9", "--date-format", "yyyy-MM-dd",
                                                        "--from", "2026-03-01", "--to", "2026-03-31", "--xlsx",
                                                        written["type9.xlsx"]], 0, None, []),
    ]

    failures = run_cases(command, cases)
    failures += output_checks(command, database, out_dir)
    if os.path.exists(pdf):
        print("FAIL a failed run left " + pdf)
        failures += 1
    for path in written.values():
        if not os.path.exists(path):
            print("FAIL not written: " + path)
            failures += 1
            continue
        with open(path, "rb") as f:
            head = f.read(4)
        if head not in (b"%PDF", b"PK\x03\x04"):
            print("FAIL not a PDF or spreadsheet: " + path)
            failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__)
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2]))
