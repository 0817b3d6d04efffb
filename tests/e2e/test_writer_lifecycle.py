"""The Writer back-end's open and close steps on the real LibreOffice: file
checks, the private office that each run starts and ends, file names that URLs
must escape, a document locked by another user, and no office left behind."""

import os
import shutil
import signal
import socket
import subprocess
import tempfile
import unittest
import zipfile

from ormi_e2e import Job, Variable
from writer_e2e_support import Result, Template, office_processes


class WriterLifecycleTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="ormi-writer-e2e-")
        self.folder = self.tmp.name
        # The office profile goes into the test's own folder, so that what is
        # left behind can be told from other runs on the machine.
        self.env = {"TMPDIR": self.folder}

    def tearDown(self):
        self.tmp.cleanup()

    def template(self, name="template.odt"):
        return Template(header=["Ditta &CLIENTE&"]).paragraphs(
            "Gentile &cliente&,", "saldo &SALDO&").save(os.path.join(self.folder, name))

    def assert_nothing_left(self):
        self.assertEqual(office_processes(self.folder), [])
        leftovers = [n for n in os.listdir(self.folder) if n.startswith("ormi-writer-")]
        self.assertEqual(leftovers, [])

    def test_merge_stores_closes_and_ends_the_office(self):
        out = os.path.join(self.folder, "out.odt")
        job = Job(self.folder, "  " + self.template() + " ", " " + out,
                  [Variable("CLIENTE", "Rossi"), Variable("SALDO", "1500", "M")], editor="SWRITER")
        result = job.run(env=self.env)
        self.assertEqual(result.messages(), [])
        self.assertIn("Documento Input:  " + os.path.join(self.folder, "template.odt"),
                      result.log_lines)
        self.assertIn("Documento Output: " + out, result.log_lines)
        self.assertIn("Versione Word:    ", result.log_lines)
        self.assertEqual(result.counter("Risolte:"), 3)
        doc = Result(out)
        self.assertEqual(doc.body_paragraphs(), ["Gentile Rossi,", "saldo 1.500"])
        self.assertEqual(doc.header(), ["Ditta Rossi"])
        # Saved without a preview picture, whose drawing would lay out and
        # paint the first page.
        with zipfile.ZipFile(out) as package:
            self.assertNotIn("Thumbnails/thumbnail.png", package.namelist())
            self.assertIn("content.xml", package.namelist())
        self.assert_nothing_left()

    def test_file_names_that_urls_escape(self):
        sub = os.path.join(self.folder, "a #1 100% è")
        os.makedirs(sub)
        template = self.template(os.path.join(sub, "modello #2 50%.odt"))
        out = os.path.join(sub, "uscita #3 % x.odt")
        result = Job(self.folder, template, out, [Variable("CLIENTE", "Bianchi")],
                     editor="SWRITER").run(env=self.env)
        self.assertEqual(result.messages(), [])
        self.assertEqual(Result(out).body_paragraphs()[0], "Gentile Bianchi,")
        self.assert_nothing_left()

    def test_file_checks(self):
        template = self.template()
        out = os.path.join(self.folder, "out.odt")
        cases = [
            ("", out, "Errore - Manca il nome del file di Input"),
            (os.path.join(self.folder, "manca.odt"), out, "Errore - File di Input inesistente"),
            (template, "  ", "Errore - Manca il nome del file di Output"),
            (template, os.path.join(self.folder, "no", "such", "out.odt"),
             "Errore - Copia nel file di Output non riuscita"),
        ]
        for file_in, file_out, message in cases:
            with self.subTest(message=message):
                result = Job(self.folder, file_in, file_out, [Variable("CLIENTE", "x")],
                             editor="SWRITER").run(env=self.env)
                self.assertEqual(result.messages(), [message])
                self.assertNotIn("Variabili-------------", result.log_lines)
        self.assert_nothing_left()

    def test_document_the_office_cannot_load(self):
        broken = os.path.join(self.folder, "rotto.odt")
        with open(broken, "wb") as f:
            f.write(b"PK\x03\x04 this is not a document")
        result = Job(self.folder, broken, os.path.join(self.folder, "out.odt"),
                     [Variable("CLIENTE", "x")], editor="SWRITER").run(env=self.env)
        self.assertEqual(result.messages(), ["Errore - Write non apre il documento"])
        self.assert_nothing_left()

    def test_document_locked_by_another_user_is_not_saved(self):
        out = os.path.join(self.folder, "out.odt")
        with open(os.path.join(self.folder, ".~lock.out.odt#"), "w") as f:
            f.write("Altro Utente,altro,altrohost,22.12.2026 06:00,"
                    "file:///home/altro/.config/libreoffice/4;")
        result = Job(self.folder, self.template(), out, [Variable("CLIENTE", "x")],
                     editor="SWRITER").run(env=self.env)
        self.assertEqual(result.messages(), ["Errore - Chiusura del documento"])
        self.assertEqual(Result(out).body_paragraphs()[0], "Gentile &cliente&,")
        self.assert_nothing_left()

    def test_visible_without_a_display_runs_headless(self):
        out = os.path.join(self.folder, "out.odt")
        job = Job(self.folder, self.template(), out, [Variable("CLIENTE", "Verdi")],
                  flags=["&VISIBILE", "&WORDOPEN"], editor="SWRITER")
        result = job.run(env=self.env)
        self.assertEqual(result.messages(), [])
        self.assertEqual(Result(out).body_paragraphs()[0], "Gentile Verdi,")
        self.assert_nothing_left()

    def test_runs_at_once_use_their_own_offices(self):
        jobs = []
        for i in range(2):
            folder = os.path.join(self.folder, f"job{i}")
            os.makedirs(folder)
            out = os.path.join(folder, "out.odt")
            jobs.append((Job(folder, self.template(f"t{i}.odt"), out,
                             [Variable("CLIENTE", f"Cliente {i}")], editor="SWRITER"), out))
        running = [job.start(env=self.env) for job, _ in jobs]
        for process in running:
            self.assertEqual(process.wait(timeout=240), 0)
        for i, (_, out) in enumerate(jobs):
            self.assertEqual(Result(out).body_paragraphs()[0], f"Gentile Cliente {i},")
        self.assert_nothing_left()

    def test_killed_office_leaves_nothing_beside_the_output(self):
        # The office is killed while it has the output open: what it left
        # beside it (its lock, a temporary file of a save) goes with the run.
        out_folder = os.path.join(self.folder, "uscita")
        os.mkdir(out_folder)
        template = Template().paragraphs(*["Gentile &CLIENTE&, riga %d" % i for i in range(300)])
        job = Job(out_folder, template.save(os.path.join(self.folder, "lungo.odt")),
                  os.path.join(out_folder, "out.odt"), [Variable("CLIENTE", "x")], editor="SWRITER")
        process = job.start(env=self.env, stderr=subprocess.PIPE)
        lock = os.path.join(out_folder, ".~lock.out.odt#")
        while process.poll() is None and not os.path.exists(lock):
            subprocess.run(["sleep", "0.002"])
        for pid, _, _ in office_processes(self.folder):
            os.kill(pid, signal.SIGKILL)
        _, stderr = process.communicate(timeout=120)
        with open(job.log_path, "rb") as f:
            log = f.read().decode("cp1252")
        self.assertEqual(process.returncode, 1, log + stderr.decode("utf-8", "replace"))
        self.assertIn("Errore - ", log)
        self.assertEqual(sorted(os.listdir(out_folder)), ["job.txt", "ormi.log", "out.odt"])
        self.assert_nothing_left()

    def test_lock_of_a_killed_run_does_not_break_the_next(self):
        # ORMI killed while its office has the output open: the office dies
        # with it and leaves its lock beside the output. The next run on the
        # same output saves it. The runs' temporary folder is this test's,
        # whose name begins as a run's private folder does.
        self.assertTrue(os.path.basename(self.folder).startswith("ormi-writer-"))
        template = Template().paragraphs(*["Gentile &CLIENTE&, riga %d" % i for i in range(300)])
        out = os.path.join(self.folder, "out.odt")
        job = Job(self.folder, template.save(os.path.join(self.folder, "lungo.odt")), out,
                  [Variable("CLIENTE", "Rossi")], editor="SWRITER")
        process = job.start(env=self.env)
        lock = os.path.join(self.folder, ".~lock.out.odt#")
        while process.poll() is None and not os.path.exists(lock):
            subprocess.run(["sleep", "0.002"])
        process.kill()
        process.wait(timeout=60)
        for _ in range(200):
            if not office_processes(self.folder):
                break
            subprocess.run(["sleep", "0.025"])
        self.assertTrue(os.path.exists(lock), "the kill came after the run's end")
        result = job.run(env=self.env)
        self.assertEqual(result.status, 0, result.log + result.stderr)
        self.assertEqual(result.messages(), [])
        self.assertEqual(Result(out).body_paragraphs()[:2],
                         ["Gentile Rossi, riga 0", "Gentile Rossi, riga 1"])
        self.assertFalse(os.path.exists(lock))
        self.assert_nothing_left()

    def test_killed_run_leaves_no_office(self):
        out = os.path.join(self.folder, "out.odt")
        job = Job(self.folder, self.template(), out, [Variable("CLIENTE", "x")], editor="SWRITER")
        for signal_name in ("SIGTERM", "SIGKILL"):
            with self.subTest(signal=signal_name):
                process = job.start(env=self.env)
                # Wait until the office of this run is up, then end ORMI.
                for _ in range(400):
                    if office_processes(self.folder):
                        break
                    subprocess.run(["sleep", "0.025"])
                process.send_signal(getattr(signal, signal_name))
                process.wait(timeout=60)
                for _ in range(200):
                    if not office_processes(self.folder):
                        break
                    subprocess.run(["sleep", "0.025"])
                self.assertEqual(office_processes(self.folder), [])
                if signal_name == "SIGTERM":
                    # The office's pipes go with it.
                    pipes = [n for n in os.listdir("/tmp") if f"ormi_{process.pid}_" in n]
                    self.assertEqual(pipes, [])
        # What the ended runs left in the temporary folder goes with the next run.
        result = job.run(env=self.env)
        self.assertEqual(result.messages(), [])
        self.assert_nothing_left()
        self.assertEqual([n for n in os.listdir("/tmp") if f"ormi_{process.pid}_" in n], [])

    def test_pipe_of_a_killed_office_goes_with_the_next_run(self):
        # A run and its office killed mid-run, and the run's temporary folder
        # gone with its TMPDIR: the office's connection pipe stays in the
        # system's temporary folder until the next run removes it. A pipe that
        # an office still accepts on (one left open for the user) stays.
        gone = os.path.join(self.folder, "gone")
        os.mkdir(gone)
        job = Job(self.folder, self.template(), os.path.join(self.folder, "out.odt"),
                  [Variable("CLIENTE", "x")], editor="SWRITER")
        process = job.start(tmpdir=gone)
        pipe_prefix = f"OSL_PIPE_{os.getuid()}_ormi_{process.pid}_"
        pipes = []
        for _ in range(800):
            pipes = [n for n in os.listdir("/tmp") if n.startswith(pipe_prefix)]
            if pipes or process.poll() is not None:
                break
            subprocess.run(["sleep", "0.01"])
        self.assertEqual(len(pipes), 1)
        for pid, _, _ in office_processes(gone):
            os.killpg(pid, signal.SIGKILL)
        process.kill()
        process.wait(timeout=60)
        shutil.rmtree(gone)
        # The pipe is left now; another run on this machine may remove it
        # before this test's next run does.

        live_path = f"/tmp/OSL_PIPE_{os.getuid()}_ormi_{process.pid}_offerto"
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as live:
            live.bind(live_path)
            live.listen()
            try:
                # Another output: the killed office may have left its lock
                # beside the first.
                job.file_out = os.path.join(self.folder, "out2.odt")
                result = job.run(env=self.env)
                self.assertEqual(result.messages(), [])
                self.assertFalse(os.path.exists(os.path.join("/tmp", pipes[0])))
                self.assertTrue(os.path.exists(live_path))
            finally:
                os.unlink(live_path)
        self.assert_nothing_left()


if __name__ == "__main__":
    unittest.main()
