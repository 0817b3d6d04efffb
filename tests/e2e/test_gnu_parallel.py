"""The README's recipe for many jobs on one machine: a folder of 500 job files
of the bundled example, each with its own values, run by GNU parallel eight at
a time. Every output is read back with python-docx; parallel's job log shows
exit status 0 for every job but an injected bad one, whose 1 stops no other."""

import csv
import os
import shutil
import subprocess
import tempfile
import unittest

import ormi_e2e as e2e
from ormi_e2e import job_line

JOBS = 500
BAD_JOB = 237  # its template is missing


def client(i):
    return f"Cliente {i:03d} S.r.l."


def total(i):
    """The job's amount as written in the job file, and as the document shows it."""
    whole = 1000 + i * 7
    return f"{whole}.25", f"{whole:,}".replace(",", ".") + ",25"


def job_file(i, folder, template):
    """The bundled example's job file with this job's own paths and values."""
    with open(os.path.join(e2e.SOURCE_DIR, "examples", "lettera.txt"), "rb") as f:
        lines = f.read().decode("cp1252").split("\r\n")
    own = {
        "&FILEIN": job_line("&FILEIN", template if i != BAD_JOB else template + ".manca"),
        "&FILEOUT": job_line("&FILEOUT", os.path.join(folder, "out", f"lettera-{i:03d}.docx")),
        "&FILELOG": job_line("&FILELOG", os.path.join(folder, "log", f"lettera-{i:03d}.log")),
        "CLIENTE": job_line("CLIENTE", client(i), type_letter="C"),
        "TOTALE": job_line("TOTALE", total(i)[0], type_letter="D"),
    }
    return "\r\n".join(own.get(line[:16].strip(), line) for line in lines)


@unittest.skipUnless(shutil.which("parallel"), "GNU parallel is not installed")
class GnuParallelTest(unittest.TestCase):
    def test_a_folder_of_jobs_eight_at_a_time(self):
        with tempfile.TemporaryDirectory(prefix="ormi-parallel-") as folder:
            template = os.path.join(folder, "lettera.docx")
            shutil.copyfile(os.path.join(e2e.SOURCE_DIR, "examples", "lettera.docx"), template)
            for sub in ("jobs", "out", "log"):
                os.mkdir(os.path.join(folder, sub))
            for i in range(JOBS):
                with open(os.path.join(folder, "jobs", f"lettera-{i:03d}.txt"), "wb") as f:
                    f.write(job_file(i, folder, template).encode("cp1252"))
            joblog = os.path.join(folder, "ormi.joblog")
            environment = dict(os.environ)
            environment.pop("DISPLAY", None)
            # The recipe as the README gives it; '#' is escaped from the shell
            # parallel runs each job in.
            completed = subprocess.run(
                f"parallel -j8 --joblog {joblog} {e2e.BINARY} {{}} '\\#WORD' ::: jobs/*.txt",
                shell=True, cwd=folder, env=environment, capture_output=True, text=True,
                timeout=600)
            # parallel's own status is the number of jobs that failed.
            self.assertEqual(completed.returncode, 1, completed.stderr[-2000:])

            with open(joblog, newline="") as f:
                rows = list(csv.DictReader(f, delimiter="\t"))
            self.assertEqual(len(rows), JOBS)
            statuses = {os.path.basename(row["Command"].split()[1]): int(row["Exitval"])
                        for row in rows}
            self.assertEqual(len(statuses), JOBS)
            failed = sorted(name for name, status in statuses.items() if status != 0)
            self.assertEqual(failed, [f"lettera-{BAD_JOB:03d}.txt"])
            self.assertEqual(statuses[failed[0]], 1)
            self.assertEqual({int(row["Signal"]) for row in rows}, {0})

            for i in range(JOBS):
                out = os.path.join(folder, "out", f"lettera-{i:03d}.docx")
                with open(os.path.join(folder, "log", f"lettera-{i:03d}.log"), "rb") as f:
                    log = f.read().decode("cp1252")
                if i == BAD_JOB:
                    self.assertIn("Errore - File di Input inesistente", log)
                    self.assertFalse(os.path.exists(out))
                    continue
                self.assertNotIn("Errore - ", log, i)
                document = e2e.open_document(out)
                texts = e2e.body_texts(document)
                self.assertIn("Spettabile " + client(i), texts, i)
                rows = [row for table in document.tables for row in e2e.table_texts(table)]
                self.assertIn(["Direzione lavori", "2,5", "1.262,50"], rows, i)
                self.assertIn("Totale: \u20ac " + total(i)[1], texts, i)
                self.assertFalse([t for t in texts if "&" in t and "Rossi & Figli" not in t], i)
            self.assertEqual(sorted(os.listdir(os.path.join(folder, "out"))),
                             sorted(f"lettera-{i:03d}.docx" for i in range(JOBS) if i != BAD_JOB))


if __name__ == "__main__":
    unittest.main()
