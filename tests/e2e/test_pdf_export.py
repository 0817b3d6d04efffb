"""The PDF of the merged document ("&FILEPDF", "&PDFA") on both back-ends,
read with poppler (pdftotext, pdfinfo) and compared with LibreOffice's own
export of the merged document; the failures that give "Errore - Esportazione
PDF non riuscita"; a killed run never leaves a partial PDF."""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

import ormi_e2e as e2e
import writer_e2e_support as writer
from ormi_e2e import Variable

PDF_FAILED = "Errore - Esportazione PDF non riuscita"

VALUES = [
    Variable("CLIENTE", "Bianchi Costruzioni"),
    Variable("DITTA", "Rossi e Figli"),
    Variable("TOTALE", "2712,5", "D"),
    Variable("CNTDESCR", "Sopralluogo tecnico", row="1"),
    Variable("CNTDESCR", "Progetto esecutivo", row="2"),
    Variable("CNTDESCR", "Direzione lavori", row="3"),
    Variable("CNTIMPORTO", "250", "D", row="1"),
    Variable("CNTIMPORTO", "1200", "D", row="2"),
    Variable("CNTIMPORTO", "1262,5", "D", row="3"),
]

# What the PDF must show of the merged document: a value in the body, the
# header, a text box, and every row of the CNT table.
MERGED_TEXTS = ["Spettabile Bianchi Costruzioni", "Intestazione Rossi e Figli",
                "Riquadro Bianchi Costruzioni fine", "Totale: 2.712,50",
                "Sopralluogo tecnico", "Progetto esecutivo", "Direzione lavori",
                "250,00", "1.200,00", "1.262,50"]

FILLER = ("Paragrafo di riempimento per portare il documento su più pagine, "
          "con un testo abbastanza lungo da andare a capo più volte. ")


def word_template(folder, paragraphs=60):
    """A .docx with a value in its body, its header and a DrawingML text box,
    a CNT table, and enough text for several pages."""
    boxed = os.path.join(folder, "riquadro.docx")
    e2e.rewrite_docx(os.path.join(e2e.CORPUS_DIR, "word-textbox-dml-vml-fallback.docx"), boxed, {
        "word/document.xml":
            lambda xml: xml.replace("<w:t>Datum plane</w:t>",
                                    '<w:t xml:space="preserve">Riquadro &amp;CLIENTE&amp; fine</w:t>'),
    })
    doc = e2e.open_document(boxed)
    header = doc.sections[0].header
    header.is_linked_to_previous = False
    header.paragraphs[0].text = "Intestazione &DITTA&"
    doc.add_paragraph("Spettabile &CLIENTE&")
    table = doc.add_table(rows=2, cols=2)
    for cell, text in zip(table.rows[0].cells, ["Descrizione", "Importo"]):
        cell.text = text
    for cell, text in zip(table.rows[1].cells, ["&CNTDESCR&", "&CNTIMPORTO&"]):
        cell.text = text
    doc.add_paragraph("Totale: &TOTALE&")
    for _ in range(paragraphs):
        doc.add_paragraph(FILLER * 3)
    path = os.path.join(folder, "modello.docx")
    doc.save(path)
    os.remove(boxed)
    return path


def writer_template(folder, paragraphs=60):
    """The same document as an .odt: a header, a text frame, a CNT table."""
    template = writer.Template(header=["Intestazione &DITTA&"])
    template.paragraphs("Spettabile &CLIENTE&")
    template.text_box("Riquadro &CLIENTE& fine")
    template.table([["Descrizione", "Importo"], ["&CNTDESCR&", "&CNTIMPORTO&"]], name="Righe")
    template.paragraphs("Totale: &TOTALE&", *([FILLER * 3] * paragraphs))
    return template.save(os.path.join(folder, "modello.odt"))


# Each back-end: its editor, its template, the output's extension.
BACKENDS = [("WORD", word_template, ".docx"), ("SWRITER", writer_template, ".odt")]


def pdf_text(path):
    """The text of every page in the order it is drawn (a text box's lines
    apart from the text beside it), blanks and line ends made single blanks."""
    text = subprocess.run(["pdftotext", "-raw", path, "-"], capture_output=True, text=True,
                          check=True).stdout
    return " ".join(text.split())


def pdf_info(path, *options):
    return subprocess.run(["pdfinfo", *options, path], capture_output=True, text=True)


def page_count(path):
    return int(re.search(r"^Pages:\s+(\d+)$", pdf_info(path).stdout, re.MULTILINE).group(1))


def pdfa_claim(path):
    """The PDF/A part and conformance the file's XMP metadata claims, or None."""
    meta = pdf_info(path, "-meta").stdout
    part = re.search(r"<pdfaid:part>(\d+)</pdfaid:part>|pdfaid:part=\"(\d+)\"", meta)
    level = re.search(r"<pdfaid:conformance>(\w+)</pdfaid:conformance>|pdfaid:conformance=\"(\w+)\"",
                      meta)
    if not part or not level:
        return None
    return (part.group(1) or part.group(2)) + (level.group(1) or level.group(2))


def libreoffice_pdf(path, folder):
    """LibreOffice's own PDF export of a document, in a profile of its own."""
    profile = tempfile.mkdtemp(prefix="lo-profile-", dir=folder)
    out_dir = tempfile.mkdtemp(prefix="lo-pdf-", dir=folder)
    subprocess.run(["soffice", f"-env:UserInstallation=file://{profile}", "--headless",
                    "--convert-to", "pdf", "--outdir", out_dir, path],
                   capture_output=True, timeout=300, check=False)
    return os.path.join(out_dir, os.path.splitext(os.path.basename(path))[0] + ".pdf")


def make_job(editor, folder, template, pdf, flags=(), variables=VALUES):
    extension = os.path.splitext(template)[1]
    job = e2e.Job(folder, template, os.path.join(folder, "lettera" + extension), list(variables),
                  flags=list(flags), editor=editor)
    if pdf is not None:  # a keyword line with its value, as a variable's is written
        job.variables.insert(0, Variable("&FILEPDF", pdf, type_letter=""))
    return job


def run_job(job, editor, env=None):
    return job.run(tmpdir=job.folder, env=env)


def run_in_mount_namespace(job, editor, mounts):
    """Runs the job in a mount namespace of its own where `mounts` (shell
    commands) have been made first; None where that cannot be done here."""
    if os.geteuid() != 0 or not shutil.which("unshare"):
        return None
    script = " && ".join(list(mounts) + ['exec "$0" "$1" "$2"'])
    probe = subprocess.run(["unshare", "-m", "sh", "-c", " && ".join(list(mounts) + ["true"])],
                           capture_output=True)
    if probe.returncode != 0:
        return None
    return job.run(tmpdir=job.folder, wrapper=["unshare", "-m", "sh", "-c", script])


def merged_text(editor, path):
    if editor == "WORD":
        return "\n".join(e2e.body_texts(e2e.open_document(path)))
    return "\n".join(writer.Result(path).body_paragraphs())


def leftovers(folder):
    """The temporary files of ORMI's runs in a folder."""
    return sorted(name for name in os.listdir(folder) if ".ormi-" in name or
                  name.startswith("ormi-"))


class PdfExportTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="ormi-pdf-")
        self.folder = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def test_the_pdf_shows_the_merged_document_with_libreoffices_pages(self):
        for editor, make_template, extension in BACKENDS:
            with self.subTest(editor):
                folder = tempfile.mkdtemp(prefix=editor.lower() + "-", dir=self.folder)
                pdf = os.path.join(folder, "lettera.pdf")
                job = make_job(editor, folder, make_template(folder), pdf)
                result = run_job(job, editor)
                self.assertEqual((result.status, result.messages()), (0, []), result.stderr)
                text = pdf_text(pdf)
                self.assertEqual([t for t in MERGED_TEXTS if t not in text], [])
                self.assertNotIn("&", text)
                self.assertIsNone(pdfa_claim(pdf))
                own = libreoffice_pdf(job.file_out, folder)
                self.assertGreater(page_count(pdf), 1)
                self.assertEqual(page_count(pdf), page_count(own))
                # The saved document is the merged one, as without the PDF.
                self.assertIn("Spettabile Bianchi Costruzioni", merged_text(editor, job.file_out))
                self.assertEqual(leftovers(folder), [])

    def test_pdfa_claims_pdfa_2b_in_its_metadata(self):
        for editor, make_template, _ in BACKENDS:
            with self.subTest(editor):
                folder = tempfile.mkdtemp(prefix=editor.lower() + "-", dir=self.folder)
                pdf = os.path.join(folder, "archivio.pdf")
                job = make_job(editor, folder, make_template(folder), pdf, flags=["&PDFA"])
                result = run_job(job, editor)
                self.assertEqual((result.status, result.messages()), (0, []), result.stderr)
                self.assertEqual(pdfa_claim(pdf), "2B")
                self.assertIn("Spettabile Bianchi Costruzioni", pdf_text(pdf))

    def test_the_log_is_the_same_with_and_without_the_pdf(self):
        def log_of(job, editor):
            result = run_job(job, editor)
            self.assertEqual(result.status, 0, result.stderr)
            # The header and footer lines carry the date and time of the run.
            return [re.sub(r"\d\d/\d\d/\d{2,4} \d\d:\d\d:\d\d", "", line)
                    for line in result.log_lines]

        for editor, make_template, _ in BACKENDS:
            with self.subTest(editor):
                folder = tempfile.mkdtemp(dir=self.folder)
                template = make_template(folder)
                pdf = os.path.join(folder, "lettera.pdf")
                without = log_of(make_job(editor, folder, template, None), editor)
                self.assertFalse(os.path.exists(pdf))
                self.assertEqual(log_of(make_job(editor, folder, template, pdf), editor), without)
                self.assertTrue(os.path.exists(pdf))

    def test_failures_report_the_message_and_still_save_the_document(self):
        missing = os.path.join(self.folder, "manca", "lettera.pdf")
        a_folder = os.path.join(self.folder, "cartella.pdf")
        os.mkdir(a_folder)
        # The target, or the file of the job it names: the template and the
        # output are never replaced by the PDF.
        cases = [
            ("folder missing", "WORD", missing),
            ("folder missing", "SWRITER", missing),
            ("target is a folder", "WORD", a_folder),
            ("target is a folder", "SWRITER", a_folder),
            ("target is the template", "WORD", "template"),
            ("target is the template", "SWRITER", "template"),
            ("target is the output", "WORD", "output"),
            ("target is the output", "SWRITER", "output"),
        ]
        for name, editor, pdf in cases:
            with self.subTest(name, editor=editor):
                folder = tempfile.mkdtemp(dir=self.folder)
                make_template = dict((b[0], b[1]) for b in BACKENDS)[editor]
                template = make_template(folder)
                with open(template, "rb") as f:
                    template_bytes = f.read()
                job = make_job(editor, folder, template, None)
                target = {"template": template, "output": job.file_out}.get(pdf, pdf)
                job = make_job(editor, folder, template, target)
                result = run_job(job, editor)
                self.assertEqual(result.status, 1, result.stderr)
                self.assertEqual(result.messages(), [PDF_FAILED])
                self.assertTrue(os.path.isdir(a_folder))
                self.assertFalse(os.path.exists(missing))
                with open(template, "rb") as f:
                    self.assertEqual(f.read(), template_bytes)
                self.assertIn("Spettabile Bianchi Costruzioni", merged_text(editor, job.file_out))
                self.assertEqual(leftovers(folder) + leftovers(self.folder), [])

    def test_no_office_and_a_read_only_folder_report_the_message(self):
        # Each case hides something in a mount namespace of the run's own.
        cases = [
            ("no office installed", "WORD", "out",
             ["mount -t tmpfs none /usr/lib/libreoffice"]),
            ("read-only folder", "WORD", "ro", ["mount --bind {ro} {ro}",
                                                "mount -o remount,bind,ro {ro}"]),
            ("read-only folder", "SWRITER", "ro", ["mount --bind {ro} {ro}",
                                                   "mount -o remount,bind,ro {ro}"]),
        ]
        for name, editor, pdf_folder, mounts in cases:
            with self.subTest(name, editor=editor):
                folder = tempfile.mkdtemp(dir=self.folder)
                ro = os.path.join(folder, "ro")
                os.mkdir(ro)
                make_template = dict((b[0], b[1]) for b in BACKENDS)[editor]
                pdf = os.path.join(ro if pdf_folder == "ro" else folder, "lettera.pdf")
                job = make_job(editor, folder, make_template(folder), pdf)
                result = run_in_mount_namespace(job, editor, [m.format(ro=ro) for m in mounts])
                if result is None:
                    self.skipTest("no mount namespace can be made here")
                self.assertEqual(result.status, 1, result.stderr)
                self.assertEqual(result.messages(), [PDF_FAILED])
                self.assertFalse(os.path.exists(pdf))
                self.assertIn("Spettabile Bianchi Costruzioni", merged_text(editor, job.file_out))
                self.assertEqual(leftovers(folder) + leftovers(ro), [])

    def test_a_killed_run_never_leaves_a_partial_pdf(self):
        # A first run leaves a whole PDF; runs with other values are killed
        # once their export has begun (its temporary file beside the target
        # exists), at once and a little later, and once the office has
        # written the temporary file. The target stays the earlier whole PDF,
        # or is the new whole one had the rename been made; never a part of
        # either.
        for editor, make_template, _ in BACKENDS:
            with self.subTest(editor):
                folder = tempfile.mkdtemp(prefix=editor.lower() + "-", dir=self.folder)
                template = make_template(folder)
                pdf = os.path.join(folder, "lettera.pdf")
                first = run_job(make_job(editor, folder, template, pdf), editor)
                self.assertEqual(first.status, 0, first.stderr)
                earlier = open(pdf, "rb").read()
                later_values = [Variable("CLIENTE", "Verdi Impianti")] + VALUES[1:]
                killed_during_export = 0
                for point, delay in (("begun", 0.0), ("begun", 0.1), ("begun", 0.3),
                                     ("written", 0.0)):
                    job = make_job(editor, folder, template, pdf, variables=later_values)
                    job.write()
                    before = set(os.listdir(folder))
                    process = job.start(tmpdir=folder, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
                    deadline = time.monotonic() + 120

                    def exporting(written=False):
                        names = [n for n in set(os.listdir(folder)) - before
                                 if n.startswith(".lettera.pdf.ormi-")]
                        if not written:
                            return names
                        return [n for n in names if os.path.exists(os.path.join(folder, n))
                                and os.path.getsize(os.path.join(folder, n)) > 0]

                    while time.monotonic() < deadline and process.poll() is None and \
                            not exporting(point == "written"):
                        time.sleep(0.001)
                    time.sleep(delay)
                    under_way = process.poll() is None and bool(exporting())
                    process.send_signal(signal.SIGKILL)
                    process.wait()
                    killed_during_export += under_way
                    info = pdf_info(pdf)
                    self.assertEqual(info.returncode, 0, info.stderr)
                    if "Verdi Impianti" not in pdf_text(pdf):
                        self.assertEqual(open(pdf, "rb").read(), earlier)
                self.assertGreater(killed_during_export, 0)
                # A run that is let finish replaces it with the whole new PDF.
                last = run_job(make_job(editor, folder, template, pdf, variables=later_values),
                               editor)
                self.assertEqual(last.status, 0, last.stderr)
                self.assertIn("Spettabile Verdi Impianti", pdf_text(pdf))


if __name__ == "__main__":
    unittest.main()
