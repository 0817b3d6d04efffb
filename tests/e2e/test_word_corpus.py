"""Word back-end on real documents: every .docx of the corpus, with a few
references and a CNT row added to its body, merges, still opens in
python-docx and LibreOffice, and keeps every other part byte for byte."""

import glob
import os
import re
import tempfile
import unittest

import ormi_e2e as e2e
from ormi_e2e import Variable

INJECTED = (
    '<w:p><w:r><w:t xml:space="preserve">Cliente: &amp;CLI</w:t></w:r>'
    '<w:r><w:t xml:space="preserve">ENTE&amp; saldo &amp;SALDO&amp;</w:t></w:r></w:p>'
    '<w:tbl><w:tblPr><w:tblW w:w="0" w:type="auto"/></w:tblPr>'
    '<w:tblGrid><w:gridCol w:w="3000"/><w:gridCol w:w="3000"/></w:tblGrid>'
    '<w:tr><w:tc><w:tcPr><w:tcW w:w="3000" w:type="dxa"/></w:tcPr>'
    '<w:p><w:r><w:t>&amp;CNTART&amp;</w:t></w:r></w:p></w:tc>'
    '<w:tc><w:tcPr><w:tcW w:w="3000" w:type="dxa"/></w:tcPr>'
    '<w:p><w:r><w:t>&amp;CNT</w:t></w:r><w:r><w:t>PREZZO&amp;</w:t></w:r></w:p></w:tc></w:tr>'
    '</w:tbl><w:p><w:r><w:t>Fine dell\'aggiunta</w:t></w:r></w:p>'
)

VARIABLES = [
    Variable("CLIENTE", "Zeta Costruzioni"),
    Variable("SALDO", "123456", "M"),
    Variable("CNTART", "Vite", row="1"),
    Variable("CNTART", "Bullone", row="2"),
    Variable("CNTART", "Dado", row="3"),
    Variable("CNTPREZZO", "10", "D", row="1"),
    Variable("CNTPREZZO", "20", "D", row="2"),
    Variable("CNTPREZZO", "30", "D", row="3"),
]


def inject(xml):
    """Adds the paragraphs and the table just before the body's own section
    properties (or at its end)."""
    end = xml.rindex("</w:body>")
    section = xml.rfind("<w:sectPr", 0, end)
    body_start = xml.index("<w:body")
    at = section if section > body_start and xml.find("</w:p>", section, end) < 0 else end
    return xml[:at] + INJECTED + xml[at:]


def plain_paragraphs(document):
    return [p.text for p in document.paragraphs
            if p.text and "&" not in p.text and not p.text.startswith("Cliente: ")]


class WordCorpusTest(unittest.TestCase):
    def test_every_corpus_document_merges(self):
        documents = sorted(glob.glob(os.path.join(e2e.CORPUS_DIR, "*.docx")))
        self.assertTrue(documents)
        with tempfile.TemporaryDirectory() as folder:
            outputs = []
            for source in documents:
                name = os.path.splitext(os.path.basename(source))[0]
                with self.subTest(name):
                    work = os.path.join(folder, name)
                    os.makedirs(work)
                    template = os.path.join(work, "template.docx")
                    e2e.rewrite_docx(source, template, {"word/document.xml": inject})
                    result = e2e.merge(work, template, VARIABLES)
                    self.assertEqual(result.status, 0, result.log + result.stderr)
                    self.assertEqual(result.messages(), [])

                    before, after = e2e.docx_parts(template), e2e.docx_parts(result.output)
                    self.assertEqual(sorted(before), sorted(after))
                    for part in before:
                        if part != "word/document.xml":
                            self.assertEqual(before[part], after[part], part)

                    out = e2e.open_document(result.output)
                    texts = [p.text for p in out.paragraphs]
                    self.assertIn("Cliente: Zeta Costruzioni saldo 123.456", texts)
                    self.assertEqual(e2e.table_texts(out.tables[-1]),
                                     [["Vite", "10,00"], ["Bullone", "20,00"], ["Dado", "30,00"]])
                    template_doc = e2e.open_document(template)
                    self.assertEqual(plain_paragraphs(out), plain_paragraphs(template_doc))
                    outputs.append((name, result.output))

            if not outputs:
                return
            # One LibreOffice run converts every merged document.
            profile = tempfile.mkdtemp(prefix="lo-profile-", dir=folder)
            converted = os.path.join(folder, "txt")
            os.makedirs(converted)
            links = []
            for name, path in outputs:
                link = os.path.join(folder, name + ".docx")
                os.symlink(path, link)
                links.append(link)
            import subprocess
            subprocess.run(["soffice", f"-env:UserInstallation=file://{profile}", "--headless",
                            "--convert-to", "txt:Text (encoded):UTF8", "--outdir", converted]
                           + links, capture_output=True, timeout=600, check=False)
            for name, _ in outputs:
                with self.subTest("libreoffice " + name):
                    target = os.path.join(converted, name + ".txt")
                    self.assertTrue(os.path.exists(target), "LibreOffice did not open it")
                    with open(target, encoding="utf-8-sig", errors="replace") as f:
                        text = f.read()
                    self.assertIn("Cliente: Zeta Costruzioni saldo 123.456", text)
                    self.assertTrue(re.search(r"Bullone\s+20,00", text), text[-400:])


if __name__ == "__main__":
    unittest.main()
