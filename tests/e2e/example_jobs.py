"""Many jobs of the bundled example for the GNU parallel tests: job i is the
example's job file with its own client, amount and paths, and its merged
document is checked for them with python-docx."""

import os

import ormi_e2e as e2e
from ormi_e2e import job_line


def client(i):
    return f"Cliente {i:03d} S.r.l."


def total(i):
    """The job's amount as written in the job file, and as the document shows it."""
    whole = 1000 + i * 7
    return f"{whole}.25", f"{whole:,}".replace(",", ".") + ",25"


def job_file(i, template, output, log):
    """The bundled example's job file with job i's own values, template,
    output and log (each path as the job file gives it)."""
    with open(os.path.join(e2e.SOURCE_DIR, "examples", "lettera.txt"), "rb") as f:
        lines = f.read().decode("cp1252").split("\r\n")
    own = {
        "&FILEIN": job_line("&FILEIN", template),
        "&FILEOUT": job_line("&FILEOUT", output),
        "&FILELOG": job_line("&FILELOG", log),
        "CLIENTE": job_line("CLIENTE", client(i), type_letter="C"),
        "TOTALE": job_line("TOTALE", total(i)[0], type_letter="D"),
    }
    return "\r\n".join(own.get(line[:16].strip(), line) for line in lines)


def write_job_file(path, i, template, output, log):
    with open(path, "wb") as f:
        f.write(job_file(i, template, output, log).encode("cp1252"))


def assert_merged(test, i, output, log):
    """Job i's log reports nothing and its output is the example merged with
    the job's own values."""
    test.assertFalse([line for line in e2e.read_log(log) if "Errore - " in line], i)
    document = e2e.open_document(output)
    texts = e2e.body_texts(document)
    test.assertIn("Spettabile " + client(i), texts, i)
    rows = [row for table in document.tables for row in e2e.table_texts(table)]
    test.assertIn(["Direzione lavori", "2,5", "1.262,50"], rows, i)
    test.assertIn("Totale: \u20ac " + total(i)[1], texts, i)
    test.assertFalse([t for t in texts if "&" in t and "Rossi & Figli" not in t], i)


def assert_failed(test, i, output, log, message):
    """Job i's log reports the message and the job left no output."""
    test.assertTrue([line for line in e2e.read_log(log) if message in line], i)
    test.assertFalse(os.path.exists(output), i)
