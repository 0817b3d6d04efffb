"""Writer runs at once on separate job files and outputs: each is correct, each
office has a profile of its own, and no office process, profile or temporary
file is left when they are done."""

import os
import subprocess
import tempfile
import time
import unittest

from ormi_e2e import Job, Variable
from writer_e2e_support import Result, Template, office_processes

PARALLEL = 16


def profile_of(command_line):
    for argument in command_line.split():
        if argument.startswith("-env:UserInstallation="):
            return argument.split("=", 1)[1]
    return None


class WriterParallelRunsTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="ormi-writer-parallel-")
        self.addCleanup(self.tmp.cleanup)
        self.root = self.tmp.name
        self.tmpdir = os.path.join(self.root, "tmp")
        os.mkdir(self.tmpdir)

    def test_runs_at_once_are_each_correct_and_leave_nothing(self):
        template = Template(header=["Ditta &CLIENTE&"]).paragraphs(
            "Gentile &CLIENTE&,", "saldo &SALDO&").table(
            [["Voce", "Importo"], ["&CNTVOCE&", "&CNTIMP&"]], name="Righe").save(
            os.path.join(self.root, "template.odt"))
        with open(template, "rb") as f:
            template_bytes = f.read()
        jobs = []
        for n in range(PARALLEL):
            folder = os.path.join(self.root, "run%d" % n)
            os.mkdir(folder)
            rows = n % 3 + 1
            variables = [Variable("CLIENTE", "Cliente %d" % n), Variable("SALDO", "%d" % (100 + n), "N")]
            variables += [Variable("CNTVOCE", "voce %d.%d" % (n, r), "C", str(r)) for r in range(1, rows + 1)]
            variables += [Variable("CNTIMP", "%d" % r, "N", str(r)) for r in range(1, rows + 1)]
            job = Job(folder, template, os.path.join(folder, "out.odt"), variables, tables=["CNTVOCE"],
                      editor="SWRITER")
            jobs.append((job, rows))

        processes = [job.start(tmpdir=self.tmpdir, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                     for job, _ in jobs]
        # While they run, no two offices share a profile. An office is a child
        # of an ORMI; a child of an office still carries its command line
        # between its fork and its exec.
        ormi_pids = {p.pid for p in processes}
        profiles_seen = {}
        while any(p.poll() is None for p in processes):
            for pid, ppid, command_line in office_processes(self.tmpdir):
                profile = profile_of(command_line)
                if profile and ppid in ormi_pids:
                    profiles_seen.setdefault(profile, set()).add(pid)
            time.sleep(0.2)
        statuses = []
        for p in processes:
            statuses.append((p.wait(timeout=600), p.stderr.read()))
            p.stderr.close()
        self.assertTrue(profiles_seen, "no office was seen running")
        for profile, pids in profiles_seen.items():
            self.assertEqual(len(pids), 1, (profile, pids))

        for n, ((job, rows), (status, stderr)) in enumerate(zip(jobs, statuses)):
            with self.subTest(run=n):
                with open(job.log_path, "rb") as f:
                    log = f.read().decode("cp1252")
                self.assertEqual((status, stderr.decode("utf-8", "replace")), (0, ""), log)
                self.assertNotIn("Errore - ", log)
                result = Result(job.file_out)
                self.assertEqual(result.body_paragraphs()[:2],
                                 ["Gentile Cliente %d," % n, "saldo %d" % (100 + n)])
                self.assertEqual(result.tables()["Righe"][1:],
                                 [["voce %d.%d" % (n, r), str(r)] for r in range(1, rows + 1)])
                self.assertEqual(result.header(), ["Ditta Cliente %d" % n])
                self.assertEqual(sorted(os.listdir(os.path.dirname(job.file_out))),
                                 ["job.txt", "ormi.log", "out.odt"])
        self.assertEqual(office_processes(self.tmpdir), [])
        self.assertEqual(os.listdir(self.tmpdir), [])
        with open(template, "rb") as f:
            self.assertEqual(f.read(), template_bytes)

    def test_failed_runs_leave_no_office_and_no_temporary_files(self):
        broken = os.path.join(self.root, "broken.odt")
        with open(broken, "wb") as f:
            f.write(b"PK\x03\x04 not an office document")
        folder = os.path.join(self.root, "fail")
        os.mkdir(folder)
        job = Job(folder, broken, os.path.join(folder, "out.odt"), [Variable("CLIENTE", "x")],
                  editor="SWRITER")
        result = job.run(tmpdir=self.tmpdir, timeout=600)
        self.assertEqual(result.status, 1, result.log + result.stderr)
        self.assertEqual(result.messages(), ["Errore - Write non apre il documento"])
        self.assertEqual(sorted(os.listdir(folder)), ["job.txt", "ormi.log", "out.odt"])
        self.assertEqual(office_processes(self.tmpdir), [])
        self.assertEqual(os.listdir(self.tmpdir), [])


if __name__ == "__main__":
    unittest.main()
