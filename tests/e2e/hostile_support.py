"""What the reliability end-to-end tests build beside the harness (ormi_e2e):
packages built byte by byte, so that their zip headers can lie, and a minimal
valid .docx."""

import struct
import zlib

W_NS = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
DECL = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n'
CONTENT_TYPES = (
    DECL + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-'
    'officedocument.wordprocessingml.document.main+xml"/></Types>')
ROOT_RELS = (
    DECL + '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
    'relationships/officeDocument" Target="word/document.xml"/></Relationships>')


def paragraph(text):
    return '<w:p><w:r><w:t xml:space="preserve">%s</w:t></w:r></w:p>' % text


def document_xml(body, prolog=""):
    return (DECL + prolog + '<w:document xmlns:w="%s"><w:body>%s<w:sectPr/></w:body></w:document>'
            % (W_NS, body))


class Entry:
    """One zip entry: its name, its (compressed) bytes, and what its headers
    claim. Claims left as None tell the truth."""

    def __init__(self, name, data, deflate=True, raw=None, size=None, crc=None,
                 compressed_size=None):
        self.name = name.encode("utf-8")
        if raw is not None:  # already deflated; size and crc must be given
            self.payload, self.method = raw, 8
            self.true_size, self.true_crc = size, crc
        else:
            data = data.encode("utf-8") if isinstance(data, str) else data
            self.true_size, self.true_crc = len(data), zlib.crc32(data) & 0xFFFFFFFF
            if deflate:
                c = zlib.compressobj(6, zlib.DEFLATED, -15)
                self.payload, self.method = c.compress(data) + c.flush(), 8
            else:
                self.payload, self.method = data, 0
        self.size = self.true_size if size is None else size
        self.crc = self.true_crc if crc is None else crc
        self.compressed_size = len(self.payload) if compressed_size is None else compressed_size


def build_zip(entries, central_offset_delta=0, entry_count=None, local_offsets=None):
    """The bytes of a zip archive of `entries`; the end record and the central
    directory can be made to lie."""
    out = bytearray()
    offsets = []
    dos_time, dos_date = 0, (0 << 9) | (1 << 5) | 1  # 1980-01-01
    for e in entries:
        offsets.append(len(out))
        out += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, e.method, dos_time, dos_date,
                           e.crc, e.compressed_size & 0xFFFFFFFF, e.size & 0xFFFFFFFF,
                           len(e.name), 0)
        out += e.name + e.payload
    central = bytearray()
    for i, e in enumerate(entries):
        offset = offsets[i] if local_offsets is None else local_offsets[i]
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, e.method, dos_time,
                               dos_date, e.crc, e.compressed_size & 0xFFFFFFFF,
                               e.size & 0xFFFFFFFF, len(e.name), 0, 0, 0, 0, 0, offset)
        central += e.name
    start = len(out)
    out += central
    count = len(entries) if entry_count is None else entry_count
    out += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, count, count, len(central),
                       start + central_offset_delta, 0)
    return bytes(out)


def docx_entries(body="", document=None, extra=()):
    parts = [Entry("[Content_Types].xml", CONTENT_TYPES), Entry("_rels/.rels", ROOT_RELS)]
    if document is not False:
        parts.append(document if isinstance(document, Entry)
                     else Entry("word/document.xml", document_xml(body) if document is None else document))
    return parts + list(extra)


def minimal_docx(body="", **kw):
    return build_zip(docx_entries(body, **kw))


def zero_bomb(size, segment=16 << 20):
    """A raw deflate stream of `size` zero bytes (a multiple of `segment`),
    built from one self-contained compressed segment repeated; with its crc."""
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    zeros = bytes(segment)
    piece = c.compress(zeros) + c.flush(zlib.Z_FULL_FLUSH)
    count = size // segment
    crc = 0
    for _ in range(count):
        crc = zlib.crc32(zeros, crc)
    return piece * count + c.flush(), crc & 0xFFFFFFFF
