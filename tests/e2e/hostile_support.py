"""Support for the reliability end-to-end tests: packages built byte by byte
(so that their zip headers can lie), a minimal valid .docx, and runs of the
real binary under resource limits with a private temporary folder."""

import os
import resource
import struct
import subprocess
import zlib

BINARY = os.environ.get("ORMI_BINARY", "")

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


def is_sanitized(binary=BINARY):
    """True for a binary built with AddressSanitizer, which cannot run under
    an address-space limit."""
    with open(binary, "rb") as f:
        return b"__asan_init" in f.read()


def limited(memory_bytes, cpu_seconds):
    def apply():
        if memory_bytes:
            resource.setrlimit(resource.RLIMIT_AS, (memory_bytes, memory_bytes))
        resource.setrlimit(resource.RLIMIT_CPU, (cpu_seconds, cpu_seconds))
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    return apply


def run_job(job_path, editor="WORD", memory_bytes=2 << 30, cpu_seconds=120, timeout=240,
            tmpdir=None, env=None):
    """Runs ormi on a job file under an address-space and CPU-time limit (the
    address-space limit is left out for a sanitized binary). A hang fails the
    run through `timeout`, not through a measured time."""
    environment = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    if tmpdir:
        environment["TMPDIR"] = tmpdir
    if env:
        environment.update(env)
    memory = None if is_sanitized() else memory_bytes
    return subprocess.run([BINARY, job_path, "#" + editor], capture_output=True, env=environment,
                          timeout=timeout, preexec_fn=limited(memory, cpu_seconds))


def job_line(name, value="", row="", type_letter=""):
    return f"{name:<16.16}{str(row):>4.4}{type_letter:1.1}{value}"


def write_job(path, file_in, file_out, log, variables=(), flags=(), ident="affidabilita"):
    lines = [job_line("&IDENT", ident), job_line("&FILEIN", file_in),
             job_line("&FILEOUT", file_out), job_line("&FILELOG", log)]
    lines += [job_line(flag) for flag in flags]
    lines += [job_line(name, value, row, type_letter) for name, value, row, type_letter in variables]
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("cp1252"))
    return path


def read_log(path):
    if not os.path.exists(path):
        return []
    with open(path, "rb") as f:
        return f.read().decode("cp1252").split("\r\n")
