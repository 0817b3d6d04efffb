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
from ormi_e2e import Job, Variable

SOURCE = e2e.SOURCE_DIR
PARALLEL = 16


def lettera_variables(n):
    """The example letter's variables, with values that differ per run."""
    return [Variable("NUMERO", "%d/2026" % n), Variable("CLIENTE", "Cliente %d" % n),
            Variable("INDIRIZZO", "Via %d" % n), Variable("CITTA", "Citta%d" % n),
            Variable("DATA", "01/01/2026"), Variable("URGENTE", "S" if n % 2 else "N"),
            Variable("TOTALE", "%d.5" % (1000 + n), "D"), Variable("IDENT", "ID-%d" % n),
            *[Variable("CNTDESCR", "Voce %d-%d" % (n, r), "C", str(r)) for r in range(1, n % 4 + 2)],
            *[Variable("CNTQTA", str(r), "N", str(r)) for r in range(1, n % 4 + 2)],
            *[Variable("CNTIMPORTO", "%d" % (100 * r), "D", str(r)) for r in range(1, n % 4 + 2)]]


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
        flags = ["&LOGAPPEND"] if log else []
        return Job(folder, template or self.template, os.path.join(folder, "out.docx"), variables,
                   flags=flags, log=log or os.path.join(folder, "run.log"), ident="ID-%d" % n)

    def assert_clean(self, *folders):
        self.assertEqual(os.listdir(self.tmp), [], "files left in TMPDIR")
        for folder in folders:
            extra = [n for n in os.listdir(folder) if n not in ("job.txt", "out.docx", "run.log")]
            self.assertEqual(extra, [], folder)

    def test_sixteen_runs_at_once_are_each_correct(self):
        # All of them append to one log, as a calling application may ask.
        shared_log = os.path.join(self.root, "shared.log")
        jobs = [self.job(n, lettera_variables(n), log=shared_log) for n in range(PARALLEL)]
        processes = [job.start(tmpdir=self.tmp, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                     for job in jobs]
        results = [(p.wait(timeout=300), p.stderr.read()) for p in processes]
        for p in processes:
            p.stdout.close()
            p.stderr.close()
        for n, (job, (status, stderr)) in enumerate(zip(jobs, results)):
            with self.subTest(run=n):
                self.assertEqual((status, stderr), (0, b""))
                document = docx.Document(job.file_out)
                texts = [p.text for p in document.paragraphs]
                self.assertEqual(texts[0], "Preventivo %d/2026" % n)
                self.assertEqual(texts[1], "Spettabile Cliente %d" % n)
                rows = [[c.text for c in row.cells] for row in document.tables[0].rows]
                self.assertEqual([r[0] for r in rows[1:]], ["Voce %d-%d" % (n, r) for r in range(1, n % 4 + 2)])
                self.assert_clean(job.folder)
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
        variables = lettera_variables(5) + [Variable("ALLEGATO", attachment_path)]
        outputs = []
        for n in (1, 2):
            if n == 2:
                time.sleep(2.1)  # past the two-second step of zip times: a clock would show
            job = self.job(n, variables, template_path)
            result = job.run(tmpdir=self.tmp)
            self.assertEqual(result.status, 0, result.log)
            with open(job.file_out, "rb") as f:
                outputs.append(f.read())
            self.assert_clean(job.folder)
        self.assertEqual(outputs[0], outputs[1])
        self.assertIn("Allegato Cliente 5", [p.text for p in docx.Document(job.file_out).paragraphs])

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
                result = Job(folder, file_in, file_out, lettera_variables(1),
                             log=os.path.join(folder, "run.log")).run(tmpdir=self.tmp)
                self.assertEqual(result.status, 1)
                self.assertIn(message, result.log_lines)
                self.assert_clean(folder)
                if os.path.exists(file_out):
                    os.remove(file_out)


if __name__ == "__main__":
    unittest.main()
