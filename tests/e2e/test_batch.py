"""ormi --batch runs every job of its list exactly as the job's own run would:
the same outputs and logs byte for byte (the clock's lines apart), the same
standard error, and one status line per job with the job's own exit status."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

import docx

import ormi_e2e as e2e
from ormi_e2e import Job, Variable

SOURCE = e2e.SOURCE_DIR
# The log lines that hold the time of the run.
CLOCK = re.compile(rb"\*\*\* (Elaborazione in corso|Fine elaborazione) [^*]*\*\*\*")
# The process id and random letters of a temporary file's name.
TEMPORARY = re.compile(rb"\.ormi-[0-9]+-[A-Za-z0-9]+")


def letter(n):
    return [Variable("NUMERO", "%d/2026" % n), Variable("CLIENTE", "Cliente %d" % n),
            Variable("INDIRIZZO", "Via %d" % n), Variable("CITTA", "Forlì"),
            Variable("DATA", "01/01/2026"), Variable("URGENTE", "S" if n % 2 else "N"),
            Variable("TOTALE", "%d.5" % (1000 + n), "D"),
            *[Variable("CNTDESCR", "Voce %d-%d" % (n, r), "C", str(r)) for r in range(1, n % 3 + 2)]]


class BatchTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="ormi-batch-")
        self.addCleanup(self.folder.cleanup)
        self.root = self.folder.name
        self.tmp = os.path.join(self.root, "tmp")
        os.mkdir(self.tmp)
        self.template = os.path.join(self.root, "lettera.docx")
        shutil.copyfile(os.path.join(SOURCE, "examples", "lettera.docx"), self.template)

    def path(self, *names):
        return os.path.join(self.root, *names)

    def jobs(self):
        """Good and bad jobs mixed: the list lines and their job objects. Later
        jobs read what earlier ones wrote (a template, an appended log), so the
        order of the list matters as it would between separate runs."""
        broken = self.path("rotto.docx")
        with open(self.template, "rb") as f:
            data = f.read()
        with open(broken, "wb") as f:
            f.write(data[:len(data) // 2])
        shared_log = self.path("comune.log")
        specs = [
            ("ok0", self.template, "out0.docx", letter(0), {}),
            ("rotto", broken, "rotto-out.docx", letter(1), {}),
            ("ok2", self.template, "out2.docx", letter(2), {"log": shared_log,
                                                           "flags": ["&LOGAPPEND"]}),
            ("manca", self.path("manca.docx"), "manca-out.docx", letter(3), {}),
            # The merged letter of the first job is this one's template.
            ("catena", self.path("ok0", "out0.docx"), "catena.docx", letter(4), {}),
            ("nocartella", self.template, os.path.join("no", "such", "out.docx"), letter(5), {}),
            ("ok6", self.template, "out6.docx", letter(6), {"log": shared_log,
                                                           "flags": ["&LOGAPPEND"]}),
            ("nolog", broken, "nolog.docx", letter(7), {"log": False}),
            ("novars", self.template, "novars.docx", [], {}),
            ("ok9", self.template, "out9.docx", letter(9), {}),
        ]
        # Enough letters that several run side by side.
        specs += [("lettera%d" % n, self.template, "lettera%d.docx" % n, letter(n), {})
                  for n in range(10, 40)]
        jobs = []
        for name, file_in, file_out, variables, options in specs:
            folder = self.path(name)
            os.makedirs(folder, exist_ok=True)
            jobs.append(Job(folder, file_in, os.path.join(folder, file_out), variables,
                            ident=name, **options))
        lines = [job.write() + " #WORD" for job in jobs]
        # A job file that is not there, an editor that is not known and a job
        # without an editor, which is detected as for its own run.
        lines.insert(3, self.path("nessuno.txt") + " #WORD")
        lines.insert(5, jobs[0].job_path + " #NOTEPAD")
        lines.append(jobs[-1].job_path)
        return lines

    def snapshot(self):
        """Every file under the root but TMPDIR and the job files, by path;
        the clock's log lines blanked."""
        files = {}
        for folder, _, names in os.walk(self.root):
            if folder.startswith(self.tmp):
                continue
            for name in names:
                path = os.path.join(folder, name)
                with open(path, "rb") as f:
                    data = f.read()
                files[os.path.relpath(path, self.root)] = CLOCK.sub(b"***", data)
        return files

    def clear_outputs(self, before):
        for relative in set(self.snapshot()) - before:
            os.remove(self.path(relative))

    def test_a_mixed_batch_gives_what_its_jobs_give_one_by_one(self):
        lines = self.jobs()
        inputs = set(self.snapshot())
        environment = e2e.environment(self.tmp)
        single_statuses, single_stderr = [], b""
        for line in lines:
            path, _, editor = line.partition(" #")
            arguments = [path] + (["#" + editor] if editor else [])
            run = subprocess.run([e2e.BINARY, *arguments], capture_output=True,
                                 env=environment, timeout=300)
            single_statuses.append(run.returncode)
            single_stderr += run.stderr
        single = self.snapshot()
        self.clear_outputs(inputs)

        batch = subprocess.run([e2e.BINARY, "--batch"], input="".join(l + "\n" for l in lines).encode(),
                               capture_output=True, env=environment, timeout=300)
        self.assertEqual(batch.returncode, 1)
        expected = "".join("%s\t%d\n" % (line.partition(" #")[0], status)
                           for line, status in zip(lines, single_statuses))
        self.assertEqual(batch.stdout.decode(), expected)
        # Jobs that run side by side may write their lines in another order.
        self.assertEqual(sorted(TEMPORARY.sub(b".ormi-", batch.stderr).splitlines()),
                         sorted(TEMPORARY.sub(b".ormi-", single_stderr).splitlines()))
        self.assertEqual(sorted(self.snapshot()), sorted(single))
        for relative, data in single.items():
            with self.subTest(file=relative):
                self.assertEqual(self.snapshot()[relative], data)
        self.assertEqual(os.listdir(self.tmp), [])

        # The statuses are those a reader of the outputs expects.
        self.assertEqual(single_statuses, [0, 1, 0, 1, 1, 2, 0, 1, 0, 1, 1, 0] + [0] * 30 + [0])
        self.assertTrue(single_stderr)
        for n in (0, 2, 6, 9):
            texts = [p.text for p in docx.Document(self.path("ok%d" % n, "out%d.docx" % n)).paragraphs]
            self.assertIn("Spettabile Cliente %d" % n, texts)
        for n in range(10, 40):
            path = self.path("lettera%d" % n, "lettera%d.docx" % n)
            self.assertIn("Spettabile Cliente %d" % n, [p.text for p in docx.Document(path).paragraphs])
        # The chained job merged its template, already merged by the first job.
        texts = [p.text for p in docx.Document(self.path("catena", "catena.docx")).paragraphs]
        self.assertIn("Spettabile Cliente 0", texts)

    def test_a_batch_of_good_jobs_exits_zero_and_one_that_cannot_read_exits_two(self):
        job = Job(self.path(), self.template, self.path("out.docx"), letter(1))
        line = job.write() + " #WORD\n"
        batch = subprocess.run([e2e.BINARY, "--batch"], input=(line * 3).encode(),
                               capture_output=True, env=e2e.environment(self.tmp), timeout=300)
        self.assertEqual((batch.returncode, batch.stdout.decode()),
                         (0, (job.job_path + "\t0\n") * 3))
        self.assertIn("Spettabile Cliente 1",
                      [p.text for p in docx.Document(job.file_out).paragraphs])
        # A folder on standard input cannot be read.
        folder = os.open(self.root, os.O_RDONLY | os.O_DIRECTORY)
        self.addCleanup(os.close, folder)
        batch = subprocess.run([e2e.BINARY, "--batch"], stdin=folder, capture_output=True,
                               env=e2e.environment(self.tmp), timeout=300)
        self.assertEqual((batch.returncode, batch.stdout), (2, b""))
        empty = subprocess.run([e2e.BINARY, "--batch"], input=b"", capture_output=True,
                               env=e2e.environment(self.tmp), timeout=300)
        self.assertEqual((empty.returncode, empty.stdout), (0, b""))


if __name__ == "__main__":
    unittest.main()


@unittest.skipUnless(shutil.which("soffice"), "no LibreOffice")
class WriterBatchTest(unittest.TestCase):
    """Writer jobs of a batch share one office, which a failure or a paste
    through the clipboard ends; each job still gives what its own run gives."""

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="ormi-batch-writer-")
        self.addCleanup(self.folder.cleanup)
        self.root = self.folder.name
        self.tmp = os.path.join(self.root, "tmp")
        os.mkdir(self.tmp)
        self.template = os.path.join(self.root, "lettera.docx")
        shutil.copyfile(os.path.join(SOURCE, "examples", "lettera.docx"), self.template)
        attachment = docx.Document()
        attachment.add_paragraph("Allegato riservato del primo cliente")
        self.attachment = os.path.join(self.root, "allegato.docx")
        attachment.save(self.attachment)
        with_insert = docx.Document(self.template)
        with_insert.add_paragraph("&&INSERT &ALLEGATO&")
        self.with_insert = os.path.join(self.root, "con-allegato.docx")
        with_insert.save(self.with_insert)
        self.broken = os.path.join(self.root, "rotto.docx")
        with open(self.template, "rb") as f:
            data = f.read()
        with open(self.broken, "wb") as f:
            f.write(data[:len(data) // 2])

    def test_writer_jobs_share_an_office_and_give_what_they_give_alone(self):
        specs = [(self.template, []), (self.template, []),
                 (self.with_insert, [Variable("ALLEGATO", self.attachment)]),
                 (self.with_insert, [Variable("ALLEGATO", self.path("manca.docx"))]),
                 (self.broken, []), (self.template, []), (self.template, [])]
        jobs = []
        for n, (template, extra) in enumerate(specs):
            folder = self.path("w%d" % n)
            os.makedirs(folder)
            jobs.append(Job(folder, template, os.path.join(folder, "out.docx"), letter(n) + extra,
                            editor="SWRITER", ident="W%d" % n))
        lines = [job.write() + " #SWRITER" for job in jobs]
        environment = e2e.environment(self.tmp)

        def read(path):
            """The paragraphs of a merged letter; the bytes of what is not one
            (the copy of a broken template), None when nothing is there."""
            if not os.path.exists(path):
                return None
            try:
                return [p.text for p in docx.Document(path).paragraphs]
            except Exception:
                with open(path, "rb") as f:
                    return f.read()

        def outcome():
            logs = [CLOCK.sub(b"***", b"\r\n".join(l.encode("cp1252") for l in e2e.read_log(j.log_path)))
                    for j in jobs]
            texts = [read(j.file_out) for j in jobs]
            for job in jobs:
                for name in (job.file_out, job.log_path):
                    if os.path.exists(name):
                        os.remove(name)
            return logs, texts

        statuses = [subprocess.run([e2e.BINARY, line.partition(" #")[0], "#SWRITER"],
                                   capture_output=True, env=environment, timeout=300).returncode
                    for line in lines]
        single = outcome()
        batch = subprocess.run([e2e.BINARY, "--batch"], input="".join(l + "\n" for l in lines).encode(),
                               capture_output=True, env=environment, timeout=600)
        self.assertEqual(batch.stdout.decode(), "".join(
            "%s\t%d\n" % (job.job_path, status) for job, status in zip(jobs, statuses)))
        self.assertEqual(batch.returncode, 1)
        self.assertEqual(statuses, [0, 0, 0, 1, 1, 0, 0])
        self.assertEqual(outcome(), single)
        # The pasted attachment is in its own job's letter and in no other.
        _, texts = single
        for n, paragraphs in enumerate(texts):
            if not isinstance(paragraphs, list):
                continue
            self.assertEqual(any("Allegato riservato" in p for p in paragraphs), n == 2, n)
        self.assertEqual(os.listdir(self.tmp), [])
        # No office of the batch is left running.
        self.assertEqual(subprocess.run(["pgrep", "-f", self.tmp], capture_output=True).stdout, b"")

    def path(self, *names):
        return os.path.join(self.root, *names)
