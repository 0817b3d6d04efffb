"""Hostile templates for the Word back-end: each run ends in bounded time and
memory with "Errore - Word non apre il documento", or with a correct merge
where the package is still valid; never a crash. The template is never
written to, nothing lands outside the output folder, no temporary file is
left behind."""

import os
import random
import tempfile
import unittest
import zipfile

import docx

from hostile_support import (DECL, W_NS, Entry, build_zip, docx_entries, document_xml,
                             minimal_docx, paragraph, zero_bomb)
from ormi_e2e import Job, Variable, limits

REFUSED = "Errore - Word non apre il documento"
VARIABLES = [Variable("NOME", "Mario")]
# Each run ends in bounded memory and processor time; a hang fails it through
# the timeout, not through a measured time.
MEMORY_BYTES = 2 << 30
CPU_SECONDS = 120
TIMEOUT = 240


def truncated():
    whole = minimal_docx(paragraph("Caro &amp;NOME&amp;") * 50)
    return [whole[:len(whole) // 2], whole[:-10], whole[:30]]


def central_directory_lies():
    good = docx_entries(paragraph("Caro &amp;NOME&amp;"))
    entries = len(good)
    cases = [
        build_zip(good, central_offset_delta=7),          # directory not where the end record says
        build_zip(good, entry_count=entries + 40),        # more entries than there are
        build_zip(good, local_offsets=[0, 0, 9]),          # document.xml points into another entry
        build_zip(good, local_offsets=[0, 0, 1 << 30]),    # past the end of the file
    ]
    wrong_crc = docx_entries(document=Entry("word/document.xml", document_xml(paragraph("x")),
                                            crc=0x12345678))
    cases.append(build_zip(wrong_crc))
    short = docx_entries(document=Entry("word/document.xml", document_xml(paragraph("x" * 900)),
                                        size=100))
    cases.append(build_zip(short))                         # inflates to more than it claims
    long_ = docx_entries(document=Entry("word/document.xml", document_xml(paragraph("x")),
                                        size=5000))
    cases.append(build_zip(long_))                         # inflates to less than it claims
    stored = docx_entries(document=Entry("word/document.xml", document_xml(paragraph("x")),
                                         deflate=False, compressed_size=1 << 20))
    cases.append(build_zip(stored))                        # stored entry longer than the file
    return cases


def bombs():
    raw, crc = zero_bomb(2 << 30)
    honest = Entry("word/document.xml", None, raw=raw, size=2 << 30, crc=crc)
    claims_little = Entry("word/document.xml", None, raw=raw, size=1000, crc=crc)
    claims_much = Entry("word/document.xml", document_xml(paragraph("x")), size=3 << 30)
    # Many entries that each pass the ratio test but together pass the total.
    middle, middle_crc = zero_bomb(96 << 20)
    many = [Entry("word/media/blob%d.bin" % i, None, raw=middle, size=96 << 20, crc=middle_crc,
                  compressed_size=len(middle) * 6) for i in range(6)]
    return [build_zip(docx_entries(document=honest)),
            build_zip(docx_entries(document=claims_little)),
            build_zip(docx_entries(document=claims_much)),
            build_zip(docx_entries(paragraph("x"), extra=[Entry("word/media/big.bin", None, raw=raw,
                                                                size=2 << 30, crc=crc)])),
            build_zip(docx_entries(paragraph("x"), extra=many))]


class HostileDocumentsTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory(prefix="ormi-hostile-")
        self.addCleanup(self.dir.cleanup)
        self.root = self.dir.name
        self.out_dir = os.path.join(self.root, "out", "inner")
        self.tmp = os.path.join(self.root, "tmp")
        os.makedirs(self.out_dir)
        os.makedirs(self.tmp)

    def run_template(self, data, name="template.docx", variables=VARIABLES):
        template = os.path.join(self.root, name)
        with open(template, "wb") as f:
            f.write(data)
        out = os.path.join(self.out_dir, "out.docx")
        log = os.path.join(self.root, "run.log")
        for stale in (out, log):
            if os.path.exists(stale):
                os.remove(stale)
        result = Job(self.root, template, out, variables, log=log).run(
            tmpdir=self.tmp, timeout=TIMEOUT, preexec_fn=limits(MEMORY_BYTES, CPU_SECONDS))
        with open(template, "rb") as f:
            self.assertEqual(f.read(), data, "the template was written to")
        self.assertEqual(os.listdir(self.tmp), [], "files left in TMPDIR")
        self.assertEqual(sorted(os.listdir(self.out_dir)), ["out.docx"], "files left beside the output")
        self.assertNotIn("AddressSanitizer", result.stderr)
        self.assertNotIn("runtime error", result.stderr)
        return result, result.log_lines, out

    def assert_refused(self, data, **kw):
        result, log, out = self.run_template(data, **kw)
        self.assertEqual(result.status, 1, result.stderr)
        self.assertIn(REFUSED, log)
        # The output keeps the copy of the template.
        with open(out, "rb") as f:
            self.assertEqual(f.read(), data)

    def assert_refused_or_merged(self, data, expect_text=None):
        result, log, out = self.run_template(data)
        if result.status == 1:
            self.assertIn(REFUSED, log)
            return None
        self.assertEqual(result.status, 0, (result.stderr, log))
        with zipfile.ZipFile(out) as z:
            self.assertIsNone(z.testzip())
        document = docx.Document(out)
        if expect_text is not None:
            self.assertEqual([p.text for p in document.paragraphs], expect_text)
        return document

    def test_damaged_zip_packages_are_refused(self):
        for i, data in enumerate(truncated() + central_directory_lies() + [b"", b"PK\x05\x06" + bytes(18)]):
            with self.subTest(case=i):
                self.assert_refused(data)

    def test_bombs_are_refused_before_inflating(self):
        for i, data in enumerate(bombs()):
            with self.subTest(case=i):
                self.assert_refused(data)

    def test_a_template_larger_than_the_inflated_limit_is_refused_unread(self):
        # 600 MB of a sparse file: a valid package in front, zeros after it.
        data = minimal_docx(paragraph("Caro &amp;NOME&amp;"))
        template = os.path.join(self.root, "huge.docx")
        with open(template, "wb") as f:
            f.write(data)
            f.truncate(600 << 20)
        out = os.path.join(self.out_dir, "out.docx")
        log = os.path.join(self.root, "run.log")
        result = Job(self.root, template, out, VARIABLES, log=log).run(
            tmpdir=self.tmp, timeout=TIMEOUT, preexec_fn=limits(1 << 30, CPU_SECONDS))
        self.assertEqual(result.status, 1, result.stderr)
        self.assertIn(REFUSED, result.log_lines)
        self.assertEqual(os.path.getsize(out), 600 << 20)
        self.assertEqual(sorted(os.listdir(self.out_dir)), ["out.docx"])

    def test_packages_without_a_readable_main_text_are_refused(self):
        cases = {
            "no document.xml": minimal_docx(document=False),
            "not XML": minimal_docx(document="PK\x03\x04 ceci n'est pas du XML"),
            "unclosed": minimal_docx(document=document_xml(paragraph("x"))[:-20]),
            "mismatched": minimal_docx(document=document_xml("<w:p><w:r></w:p></w:r>")),
            "empty": minimal_docx(document=""),
            "bad content types": build_zip([Entry("[Content_Types].xml", "<Types"),
                                            *docx_entries(paragraph("x"))[1:]]),
        }
        for name, data in cases.items():
            with self.subTest(case=name):
                self.assert_refused(data)

    def test_path_traversal_entry_names_are_refused(self):
        outside = os.path.join(self.root, "evil.txt")
        names = ["../evil.txt", "../../evil.txt", "word/../../evil.txt", "/tmp/evil.txt",
                 "..\\evil.txt", "C:evil.txt"]
        for name in names:
            with self.subTest(name=name):
                self.assert_refused(minimal_docx(paragraph("Caro &amp;NOME&amp;"),
                                                 extra=[Entry(name, "owned")]))
                self.assertFalse(os.path.exists(outside))
                self.assertFalse(os.path.exists("/tmp/evil.txt"))

    def test_deep_nesting_is_refused_or_merged(self):
        depth = 100000
        cases = {
            "unknown elements": "<w:p><w:r><w:t>Caro &amp;NOME&amp;</w:t></w:r></w:p>"
                                + "<x:a xmlns:x=\"urn:x\">" * depth + "</x:a>" * depth,
            "content controls": "<w:sdt><w:sdtContent>" * depth + paragraph("Caro &amp;NOME&amp;")
                                + "</w:sdtContent></w:sdt>" * depth,
            "nested tables": "<w:tbl><w:tr><w:tc>" * depth + paragraph("&amp;NOME&amp;")
                             + "</w:tc></w:tr></w:tbl>" * depth + paragraph("fine"),
            "runs in hyperlinks": "<w:p>" + "<w:hyperlink>" * depth + "<w:r><w:t>&amp;NOME&amp;</w:t></w:r>"
                                  + "</w:hyperlink>" * depth + "</w:p>",
            "unclosed": "<w:p>" * depth,
        }
        for name, body in cases.items():
            with self.subTest(case=name):
                self.assert_refused_or_merged(minimal_docx(document=document_xml(body)))

    def test_hostile_files_to_insert_fail_the_directive_only(self):
        deep = ("<w:sdt><w:sdtContent>" * 5000 + paragraph("x") + "</w:sdtContent></w:sdt>" * 5000)
        whole = minimal_docx(paragraph("ok"))
        raw, crc = zero_bomb(1 << 30)
        files = {"A": minimal_docx(document=document_xml(deep)), "B": whole[:len(whole) // 2],
                 "C": build_zip(docx_entries(document=Entry("word/document.xml", None, raw=raw,
                                                            size=1 << 30, crc=crc)))}
        variables = list(VARIABLES)
        for name, data in files.items():
            path = os.path.join(self.root, name + ".docx")
            with open(path, "wb") as f:
                f.write(data)
            variables.append(Variable(name, path))
        body = "".join(paragraph("&amp;&amp;INSERT &amp;%s&amp;" % name) for name in files)
        result, log, out = self.run_template(minimal_docx(body), variables=variables)
        self.assertEqual(result.status, 1, result.stderr)
        self.assertEqual([line for line in log if line.startswith("Errore")],
                         ["Errore - ElaboraInsert (Inserimento)"] * 3)

    def test_files_that_insert_themselves_fail_in_bounded_time(self):
        # The walk visits inserted content: A inserts itself, B and C insert each other.
        names = {"A": "A", "B": "C", "C": "B"}
        variables = list(VARIABLES)
        for name in names:
            variables.append(Variable(name, os.path.join(self.root, name + ".docx")))
        for name, inserts in names.items():
            with open(os.path.join(self.root, name + ".docx"), "wb") as f:
                f.write(minimal_docx(paragraph("parte " + name) + paragraph("&amp;&amp;INSERT &amp;%s&amp;" % inserts)))
        for first in ("A", "B"):
            with self.subTest(first=first):
                body = paragraph("Caro &amp;NOME&amp;") + paragraph("&amp;&amp;INSERT &amp;%s&amp;" % first)
                result, log, out = self.run_template(minimal_docx(body), variables=variables)
                self.assertEqual(result.status, 1, result.stderr)
                self.assertIn("Errore - ElaboraInsert (Inserimento)", log)

    def test_a_header_nested_too_deeply_fails_the_walk(self):
        deep = "<w:sdt><w:sdtContent>" * 5000 + paragraph("x") + "</w:sdtContent></w:sdt>" * 5000
        rels = (DECL + '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
                'relationships/header" Target="header1.xml"/></Relationships>')
        header = DECL + '<w:hdr xmlns:w="%s">%s</w:hdr>' % (W_NS, deep)
        document = (DECL + '<w:document xmlns:w="%s" xmlns:r="http://schemas.openxmlformats.org/'
                    'officeDocument/2006/relationships"><w:body>%s<w:sectPr><w:headerReference '
                    'w:type="default" r:id="rId2"/></w:sectPr></w:body></w:document>'
                    % (W_NS, paragraph("Caro &amp;NOME&amp;")))
        data = minimal_docx(document=document, extra=[Entry("word/_rels/document.xml.rels", rels),
                                                      Entry("word/header1.xml", header)])
        result, log, out = self.run_template(data)
        self.assertEqual(result.status, 1, result.stderr)
        self.assertIn("Errore - Elaborazione del documento non riuscita", log)

    def test_nesting_within_the_limit_merges(self):
        # 320 nested tables and 300 nested content controls: about 970 elements deep.
        body = ("<w:tbl><w:tr><w:tc>" * 320 + paragraph("Caro &amp;NOME&amp;") + "</w:tc></w:tr></w:tbl>" * 320
                + "<w:sdt><w:sdtContent>" * 300 + paragraph("&amp;NOME&amp;") + "</w:sdtContent></w:sdt>" * 300)
        result, log, out = self.run_template(minimal_docx(document=document_xml(body)))
        self.assertEqual(result.status, 0, (result.stderr, log))
        with zipfile.ZipFile(out) as z:
            self.assertIsNone(z.testzip())
            text = z.read("word/document.xml").decode("utf-8")
        self.assertEqual(text.count("Caro Mario"), 1)
        self.assertEqual(text.count(">Mario<"), 1)
        self.assertNotIn("&amp;NOME&amp;", text)

    def test_a_50_mb_paragraph_merges_or_fails_cleanly(self):
        # A megabyte of random words, repeated farther apart than deflate
        # looks back: the part compresses like real text and is no bomb.
        rng = random.Random(7)
        words = ["".join(rng.choice("abcdefghilmnoprstuvz") for _ in range(rng.randint(2, 9)))
                 for _ in range(5000)]
        block = " ".join(rng.choice(words) for _ in range(1024 * 1024 // 6))
        filler = " ".join([block] * 50)
        body = paragraph("Caro &amp;NOME&amp; " + filler + " saluti &amp;NOME&amp;")
        document = self.assert_refused_or_merged(minimal_docx(document=document_xml(body)))
        if document is not None:
            text = document.paragraphs[0].text
            self.assertTrue(text.startswith("Caro Mario " + block[:40]))
            self.assertTrue(text.endswith("saluti Mario"))

    def test_entities_are_not_expanded(self):
        laughs = "<!DOCTYPE w:document [<!ENTITY lol \"lol\">"
        for i in range(1, 10):
            laughs += "<!ENTITY lol%d \"%s\">" % (i, ("&lol%s;" % (i - 1 if i > 1 else "")) * 10)
        laughs += "<!ENTITY ext SYSTEM \"file:///etc/passwd\">]>"
        body = paragraph("Caro &amp;NOME&amp;") + paragraph("&lol9;") + paragraph("&ext;")
        document = self.assert_refused_or_merged(minimal_docx(document=document_xml(body, laughs)))
        if document is not None:
            texts = [p.text for p in document.paragraphs]
            self.assertEqual(texts[0], "Caro Mario")
            self.assertLess(sum(len(t) for t in texts), 100)
            self.assertNotIn("root:", "".join(texts))


if __name__ == "__main__":
    unittest.main()
