#!/usr/bin/python3
"""Writes a synthetic Word template and the job file that merges it.

    make_word_template.py PARAGRAPHS OUTDIR

OUTDIR receives template.docx, job.txt (its output out.docx and log job.log
beside it) and nothing else. The template has PARAGRAPHS body paragraphs, each
with two references to 1,000 variables (VAR0000 to VAR0999), one reference in
ten split across runs the way Word splits them (a proofing mark between the
pieces), an &&IF block every 100 paragraphs (every other one false), a table
whose template row refers to three CNT variables of 1,000 rows each, and a
header and footer with a reference. The content is the same for the same
arguments.

Only the standard library is used; WordprocessingML is written directly.
"""

import os
import sys
import zipfile

VARIABLES = 1000
CNT_ROWS = 1000

W_NS = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
R_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
DECL = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n'

RPR = ('<w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri" w:cs="Calibri"/>'
       '<w:sz w:val="22"/><w:lang w:val="it-IT"/></w:rPr>')

WORDS = ("il", "cliente", "conferma", "la", "consegna", "presso", "sede", "di", "entro",
         "termini", "previsti", "dal", "contratto", "e", "secondo", "quanto", "indicato")


def esc(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def run(text):
    return '<w:r w:rsidRPr="00A1B2C3">' + RPR + '<w:t xml:space="preserve">' + esc(text) + '</w:t></w:r>'


def paragraph(runs, style=None):
    ppr = '<w:pPr>'
    if style:
        ppr += '<w:pStyle w:val="' + style + '"/>'
    ppr += '<w:spacing w:after="120"/><w:rPr><w:lang w:val="it-IT"/></w:rPr></w:pPr>'
    return '<w:p w:rsidR="00D4E5F6" w:rsidRDefault="00D4E5F6">' + ppr + ''.join(runs) + '</w:p>'


def filler(i, count):
    return " ".join(WORDS[(i * 7 + k) % len(WORDS)] for k in range(count))


def reference_runs(i, n, name, split):
    """Runs of the text before a reference and the reference itself."""
    before = ("Riga " if n == 1 else " Poi ") + str(i) + " ref " + str(n) + ": " + filler(i + n, 4) + " "
    reference = "&" + name + "&"
    if not split:
        return [run(before + reference)]
    cut = 4  # "&VAR" | "0123&"
    return [run(before + reference[:cut]),
            '<w:proofErr w:type="spellStart"/>',
            run(reference[cut:]),
            '<w:proofErr w:type="spellEnd"/>']


def body_paragraph(i):
    a = "VAR%04d" % ((i * 7) % VARIABLES)
    b = "VAR%04d" % ((i * 13 + 1) % VARIABLES)
    runs = []
    runs += reference_runs(i, 1, a, split=(2 * i) % 10 == 0)
    runs += reference_runs(i, 2, b, split=(2 * i + 1) % 10 == 5)
    runs.append(run(" " + filler(i, 6) + "."))
    return paragraph(runs)


def cell(text, width, header=False):
    tcpr = '<w:tcPr><w:tcW w:w="' + str(width) + '" w:type="dxa"/>'
    if header:
        tcpr += '<w:shd w:val="clear" w:color="auto" w:fill="D9D9D9"/>'
    tcpr += '</w:tcPr>'
    rpr = RPR.replace('<w:rPr>', '<w:rPr><w:b/>') if header else RPR
    return ('<w:tc>' + tcpr + '<w:p w:rsidR="00D4E5F6" w:rsidRDefault="00D4E5F6"><w:pPr>'
            '<w:spacing w:after="0"/></w:pPr><w:r>' + rpr + '<w:t xml:space="preserve">' + esc(text)
            + '</w:t></w:r></w:p></w:tc>')


def table():
    widths = (5000, 1500, 2500)
    grid = ''.join('<w:gridCol w:w="' + str(w) + '"/>' for w in widths)
    tblpr = ('<w:tblPr><w:tblStyle w:val="TableGrid"/><w:tblW w:w="0" w:type="auto"/>'
             '<w:tblLook w:val="04A0" w:firstRow="1" w:lastRow="0" w:firstColumn="1" '
             'w:lastColumn="0" w:noHBand="0" w:noVBand="1"/></w:tblPr>')
    head = '<w:tr>' + ''.join(cell(t, w, True) for t, w in
                              zip(("Descrizione", "Quantita", "Importo"), widths)) + '</w:tr>'
    row = '<w:tr>' + ''.join(cell(t, w, True) for t, w in
                             zip(("&CNTDESCR&", "&CNTQTA&", "&CNTIMPORTO&"), widths)) + '</w:tr>'
    return '<w:tbl>' + tblpr + '<w:tblGrid>' + grid + '</w:tblGrid>' + head + row + '</w:tbl>'


def document_xml(paragraphs):
    parts = [DECL, '<w:document xmlns:w="' + W_NS + '" xmlns:r="' + R_NS + '"><w:body>']
    parts.append(paragraph([run("Documento di prova &TITOLO&")], "Heading1"))
    for i in range(paragraphs):
        if i == paragraphs // 2:
            parts.append(table())
        k = i % 100
        if k == 50:
            flag = "S" if (i // 100) % 2 == 0 else "N"
            parts.append(paragraph([run("&&IF &FLAG&=" + flag)]))
        elif k == 56:
            parts.append(paragraph([run("&&ENDIF")]))
        else:
            parts.append(body_paragraph(i))
    parts.append('<w:sectPr><w:headerReference w:type="default" r:id="rId3"/>'
                 '<w:footerReference w:type="default" r:id="rId4"/>'
                 '<w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1417" w:right="1134" '
                 'w:bottom="1134" w:left="1134" w:header="708" w:footer="708" w:gutter="0"/>'
                 '</w:sectPr></w:body></w:document>')
    return ''.join(parts)


def story(root, text):
    return (DECL + '<w:' + root + ' xmlns:w="' + W_NS + '" xmlns:r="' + R_NS + '">'
            + paragraph([run(text)]) + '</w:' + root + '>')


CONTENT_TYPES = DECL + (
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>'
    '<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>'
    '<Override PartName="/word/settings.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml"/>'
    '<Override PartName="/word/header1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"/>'
    '<Override PartName="/word/footer1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml"/>'
    '</Types>')

ROOT_RELS = DECL + (
    '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>'
    '</Relationships>')

DOCUMENT_RELS = DECL + (
    '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>'
    '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings" Target="settings.xml"/>'
    '<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/>'
    '<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer" Target="footer1.xml"/>'
    '</Relationships>')

STYLES = DECL + (
    '<w:styles xmlns:w="' + W_NS + '">'
    '<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri"/>'
    '<w:sz w:val="22"/><w:lang w:val="it-IT"/></w:rPr></w:rPrDefault></w:docDefaults>'
    '<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>'
    '<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/>'
    '<w:basedOn w:val="Normal"/><w:rPr><w:b/><w:sz w:val="32"/></w:rPr></w:style>'
    '<w:style w:type="table" w:styleId="TableGrid"><w:name w:val="Table Grid"/></w:style>'
    '</w:styles>')

SETTINGS = DECL + (
    '<w:settings xmlns:w="' + W_NS + '"><w:zoom w:percent="100"/>'
    '<w:proofState w:spelling="clean" w:grammar="clean"/>'
    '<w:defaultTabStop w:val="708"/></w:settings>')


def write_template(path, paragraphs):
    entries = [
        ("[Content_Types].xml", CONTENT_TYPES),
        ("_rels/.rels", ROOT_RELS),
        ("word/document.xml", document_xml(paragraphs)),
        ("word/_rels/document.xml.rels", DOCUMENT_RELS),
        ("word/styles.xml", STYLES),
        ("word/settings.xml", SETTINGS),
        ("word/header1.xml", story("hdr", "Intestazione &TITOLO&")),
        ("word/footer1.xml", story("ftr", "Pie di pagina &VAR0001&")),
    ]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
        for name, text in entries:
            info = zipfile.ZipInfo(name, date_time=(2026, 1, 2, 3, 4, 6))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, text.encode("utf-8"), compresslevel=6)


def line(name, row, kind, value):
    return name.ljust(16) + (str(row).rjust(4) if row else "    ") + kind + value + "\r\n"


def write_job(folder):
    lines = [
        "&IDENT".ljust(21) + "BENCH\r\n",
        "&FILEIN".ljust(21) + os.path.join(folder, "template.docx") + "\r\n",
        "&FILEOUT".ljust(21) + os.path.join(folder, "out.docx") + "\r\n",
        "&FILELOG".ljust(21) + os.path.join(folder, "job.log") + "\r\n",
        line("TITOLO", 0, "C", "Prova di velocita"),
        line("FLAG", 0, "C", "S"),
    ]
    for v in range(VARIABLES):
        name = "VAR%04d" % v
        if v % 3 == 0:
            lines.append(line(name, 0, "N", str(v * 37 % 10007)))
        elif v % 3 == 1:
            lines.append(line(name, 0, "D", "%d.%02d" % (v * 131 % 100003, v % 100)))
        else:
            lines.append(line(name, 0, "C", "valore %d: %s" % (v, filler(v, 3))))
    for r in range(1, CNT_ROWS + 1):
        lines.append(line("CNTDESCR", r, "C", "Voce %d %s" % (r, filler(r, 2))))
        lines.append(line("CNTQTA", r, "N", str(r % 17 + 1)))
        lines.append(line("CNTIMPORTO", r, "D", "%d.%02d" % (r * 7919 % 100000, r % 100)))
    with open(os.path.join(folder, "job.txt"), "wb") as f:
        f.write("".join(lines).encode("cp1252"))


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_word_template.py PARAGRAPHS OUTDIR")
    paragraphs = int(sys.argv[1])
    folder = os.path.abspath(sys.argv[2])
    os.makedirs(folder, exist_ok=True)
    write_template(os.path.join(folder, "template.docx"), paragraphs)
    write_job(folder)


if __name__ == "__main__":
    main()
