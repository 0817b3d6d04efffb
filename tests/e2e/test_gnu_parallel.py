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
from example_jobs import assert_failed, assert_merged, write_job_file

JOBS = 500
BAD_JOB = 237  # its template is missing


@unittest.skipUnless(shutil.which("parallel"), "GNU parallel is not installed")
class GnuParallelTest(unittest.TestCase):
    def test_a_folder_of_jobs_eight_at_a_time(self):
        with tempfile.TemporaryDirectory(prefix="ormi-parallel-") as folder:
            template = os.path.join(folder, "lettera.docx")
            shutil.copyfile(os.path.join(e2e.SOURCE_DIR, "examples", "lettera.docx"), template)
            for sub in ("jobs", "out", "log"):
                os.mkdir(os.path.join(folder, sub))
            for i in range(JOBS):
                write_job_file(os.path.join(folder, "jobs", f"lettera-{i:03d}.txt"), i,
                               template if i != BAD_JOB else template + ".manca",
                               os.path.join(folder, "out", f"lettera-{i:03d}.docx"),
                               os.path.join(folder, "log", f"lettera-{i:03d}.log"))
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
                log = os.path.join(folder, "log", f"lettera-{i:03d}.log")
                if i == BAD_JOB:
                    assert_failed(self, i, out, log, "Errore - File di Input inesistente")
                else:
                    assert_merged(self, i, out, log)
            self.assertEqual(sorted(os.listdir(os.path.join(folder, "out"))),
                             sorted(f"lettera-{i:03d}.docx" for i in range(JOBS) if i != BAD_JOB))


if __name__ == "__main__":
    unittest.main()
