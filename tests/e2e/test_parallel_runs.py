"""Many Word runs at once on separate job files and outputs are each correct;
the same job run twice gives byte-identical documents; no run leaves a
temporary file in TMPDIR or beside its output, on success or on failure."""

import os
import shutil
import subprocess
import tempfile
import time
import unittest

import docx

import ormi_e2e as e2e
from hostile_support import BINARY, read_log, write_job

SOURCE = e2e.SOURCE_DIR
PARALLEL = 16


def environment(tmpdir):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["TMPDIR"] = tmpdir
    return env


def lettera_variables(n):
    """The example letter's variables, with values that differ per run."""
    return [("NUMERO", "%d/2026" % n, "", "C"), ("CLIENTE", "Cliente %d" % n, "", "C"),
            ("INDIRIZZO", "Via %d" % n, "", "C"), ("CITTA", "Citta%d" % n, "", "C"),
            ("DATA", "01/01/2026", "", "C"), ("URGENTE", "S" if n % 2 else "N", "", "C"),
            ("TOTALE", "%d.5" % (1000 + n), "", "D"), ("IDENT", "ID-%d" % n, "", "C"),
            *[("CNTDESCR", "Voce %d-%d" % (n, r), str(r), "C") for r in range(1, n % 4 + 2)],
            *[("CNTQTA", str(r), str(r), "N") for r in range(1, n % 4 + 2)],
            *[("CNTIMPORTO", "%d" % (100 * r), str(r), "D") for r in range(1, n % 4 + 2)]]


class ParallelRunsTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="ormi-parallel-")
        self.addCleanup(self.folder.cleanup)
        self.root = self.folder.name
        self.tmp = os.path.join(self.root, "tmp")
        os.mkdir(self.tmp)
        self.template = os.path.join(self.root, "lettera.docx")
        shutil.copyfile(os.path.join(SOURCE, "examples", "lettera.docx"), self.template)
        with open(self.template, "rb") as f:
            self.template_bytes = f.read()

    def job(self, n, variables, template=None, log=None):
        folder = os.path.join(self.root, "run%d" % n)
        os.makedirs(folder, exist_ok=True)
        out = os.path.join(folder, "out.docx")
        flags = ["&LOGAPPEND"] if log else []
        log = log or os.path.join(folder, "run.log")
        return write_job(os.path.join(folder, "job.txt"), template or self.template, out, log,
                         variables, flags, "ID-%d" % n), out, log, folder

    def assert_clean(self, *folders):
        self.assertEqual(os.listdir(self.tmp), [], "files left in TMPDIR")
        for folder in folders:
            extra = [n for n in os.listdir(folder) if n not in ("job.txt", "out.docx", "run.log")]
            self.assertEqual(extra, [], folder)

    def test_sixteen_runs_at_once_are_each_correct(self):
        # All of them append to one log, as a calling application may ask.
        shared_log = os.path.join(self.root, "shared.log")
        jobs = [self.job(n, lettera_variables(n), log=shared_log) for n in range(PARALLEL)]
        processes = [subprocess.Popen([BINARY, job, "#WORD"], env=environment(self.tmp),
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                     for job, _, _, _ in jobs]
        results = [(p.wait(timeout=300), p.stderr.read()) for p in processes]
        for p in processes:
            p.stdout.close()
            p.stderr.close()
        for n, ((job, out, log, folder), (status, stderr)) in enumerate(zip(jobs, results)):
            with self.subTest(run=n):
                self.assertEqual((status, stderr), (0, b""))
                document = docx.Document(out)
                texts = [p.text for p in document.paragraphs]
                self.assertEqual(texts[0], "Preventivo %d/2026" % n)
                self.assertEqual(texts[1], "Spettabile Cliente %d" % n)
                rows = [[c.text for c in row.cells] for row in document.tables[0].rows]
                self.assertEqual([r[0] for r in rows[1:]], ["Voce %d-%d" % (n, r) for r in range(1, n % 4 + 2)])
                self.assert_clean(folder)
        # Every line of the shared log is whole: sixteen headers and footers.
        with open(shared_log, "rb") as f:
            data = f.read()
        self.assertTrue(data.endswith(b"\r\n"))
        lines = data.decode("cp1252").split("\r\n")[:-1]
        known = (" ", "ORMI - Elaboratore di testi  (Ka 2.0)", "-" * 33, "Identificativo:   ID-",
                 "Documento Input:  ", "Documento Output: ", "Versione Word:    ",
                 "*** Elaborazione in corso ", "*** Fine elaborazione ", "Variabili-------------",
                 "Risolte:     0", "Non Risolte: 0", "Non Usate:   0")
        for line in lines:
            self.assertTrue(line == " " or any(line.startswith(k) for k in known[1:]), line)
        self.assertEqual(len(lines), 14 * PARALLEL)
        self.assertEqual(sorted(l for l in lines if l.startswith("Identificativo:")),
                         sorted("Identificativo:   ID-%d" % n for n in range(PARALLEL)))
        with open(self.template, "rb") as f:
            self.assertEqual(f.read(), self.template_bytes)

    def test_the_same_job_twice_gives_identical_documents(self):
        png = e2e.tiny_png()
        image = os.path.join(self.root, "punto.png")
        with open(image, "wb") as f:
            f.write(png)
        attachment = docx.Document()
        attachment.add_paragraph("Allegato &CLIENTE&")
        attachment.add_paragraph().add_run().add_picture(image)
        attachment.add_paragraph("primo punto", style="List Number")
        attachment_path = os.path.join(self.root, "allegato.docx")
        attachment.save(attachment_path)
        template = docx.Document(self.template)
        template.add_paragraph("&&INSERT &ALLEGATO&")
        template.add_paragraph("Fine &CLIENTE&")
        template_path = os.path.join(self.root, "con-allegato.docx")
        template.save(template_path)
        variables = lettera_variables(5) + [("ALLEGATO", attachment_path, "", "C")]
        outputs = []
        for n in (1, 2):
            if n == 2:
                time.sleep(2.1)  # past the two-second step of zip times: a clock would show
            job, out, log, folder = self.job(n, variables, template_path)
            result = subprocess.run([BINARY, job, "#WORD"], env=environment(self.tmp), capture_output=True,
                                    timeout=300)
            self.assertEqual(result.returncode, 0, read_log(log))
            with open(out, "rb") as f:
                outputs.append(f.read())
            self.assert_clean(folder)
        self.assertEqual(outputs[0], outputs[1])
        self.assertIn("Allegato Cliente 5", [p.text for p in docx.Document(out).paragraphs])

    def test_failed_runs_leave_no_temporary_files(self):
        folder = os.path.join(self.root, "fail")
        os.mkdir(folder)
        broken = os.path.join(self.root, "broken.docx")
        with open(broken, "wb") as f:
            f.write(self.template_bytes[:1000])
        cases = [
            (broken, os.path.join(folder, "out.docx"), "Errore - Word non apre il documento"),
            (os.path.join(self.root, "missing.docx"), os.path.join(folder, "out.docx"),
             "Errore - File di Input inesistente"),
            (self.template, os.path.join(folder, "no-such-dir", "out.docx"),
             "Errore - Copia nel file di Output non riuscita"),
        ]
        for file_in, file_out, message in cases:
            with self.subTest(message=message):
                log = os.path.join(folder, "run.log")
                job = write_job(os.path.join(folder, "job.txt"), file_in, file_out, log, lettera_variables(1))
                result = subprocess.run([BINARY, job, "#WORD"], env=environment(self.tmp),
                                        capture_output=True, timeout=300)
                self.assertEqual(result.returncode, 1)
                self.assertIn(message, read_log(log))
                self.assert_clean(folder)
                if os.path.exists(file_out):
                    os.remove(file_out)


if __name__ == "__main__":
    unittest.main()
