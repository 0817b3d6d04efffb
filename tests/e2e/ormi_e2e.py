"""The end-to-end harness: the one way the tests write a job file, give a run
its environment, run the real ormi binary and read what it leaves, and wait for
a printed PDF; with the python-docx readers the Word tests share.

A job file is written the way the calling application writes it: Windows-1252,
CR LF line ends, fixed columns (name in columns 1-16, row number in 17-20, type
letter in 21, value from column 22). The run's exit status, standard error and
processing log come back in a RunResult.
"""

import glob
import os
import re
import resource
import shutil
import signal
import subprocess
import tempfile
import time
from dataclasses import dataclass, field

import docx
from docx.oxml.ns import qn

import wine

BINARY = os.environ.get("ORMI_BINARY", "")
SOURCE_DIR = os.environ.get("ORMI_SOURCE_DIR",
                            os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
CORPUS_DIR = os.environ.get("ORMI_CORPUS_DIR") or next(
    (d for d in (os.path.join(SOURCE_DIR, "..", "shared", "corpus"), "/work/shared/corpus")
     if os.path.isdir(d)), "/work/shared/corpus")
# Where the PDF printer of scripts/start-printer.sh writes what it prints.
PDF_DIR = os.path.expanduser("~/PDF")


def job_line(name, value="", row="", type_letter=""):
    """One fixed-column line of a job parameter file."""
    return f"{name:<16.16}{str(row):>4.4}{type_letter:1.1}{value}"


def write_job_lines(path, lines):
    """A job file of the given lines, as the calling application writes it."""
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("cp1252"))
    return path


def environment(tmpdir=None, env=None):
    """The environment of a run: this one without a display (messages go to
    standard error), with TMPDIR and the entries of `env` on top."""
    environment = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    if tmpdir:
        environment["TMPDIR"] = tmpdir
    if env:
        environment.update(env)
    return environment


def is_sanitized(binary=None):
    """True for a binary built with AddressSanitizer, which cannot run under
    an address-space limit."""
    with open(binary or BINARY, "rb") as f:
        return b"__asan_init" in f.read()


def limits(memory_bytes=None, cpu_seconds=None, file_bytes=None, descriptors=None):
    """What a run's process sets before it starts: an address-space limit (left
    out for a sanitized binary and for the Windows program), a processor-time limit, no core file, a
    file-size limit and a number of file descriptors. Signals stay as a caller
    that knows nothing of ORMI leaves them: a write past the file-size limit
    raises SIGXFSZ, one to a pipe no one reads SIGPIPE."""
    # Wine reserves most of the address space when it starts, so the Windows
    # program gets no address-space limit either.
    memory = (None if memory_bytes is None or is_sanitized() or wine.is_windows_binary(BINARY)
              else memory_bytes)

    def apply():
        if memory:
            resource.setrlimit(resource.RLIMIT_AS, (memory, memory))
        if cpu_seconds:
            resource.setrlimit(resource.RLIMIT_CPU, (cpu_seconds, cpu_seconds))
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
        if file_bytes is not None:
            resource.setrlimit(resource.RLIMIT_FSIZE, (file_bytes, file_bytes))
        if descriptors is not None:
            resource.setrlimit(resource.RLIMIT_NOFILE, (descriptors, descriptors))
        for number in (signal.SIGPIPE, signal.SIGXFSZ):
            signal.signal(number, signal.SIG_DFL)
    return apply


def command(*args):
    """The command that runs the binary on `args`. The Windows program
    (ORMI_BINARY naming build-windows/ormi.exe) runs under Wine, in the private
    prefix of this test process (wine.py); the tests are the same for both."""
    if wine.is_windows_binary(BINARY):
        wine.prefix()
        return [wine.WINE, BINARY, *args]
    return [BINARY, *args]


def run_environment(tmpdir=None, env=None):
    """environment(), with Wine's settings for the Windows program."""
    env = environment(tmpdir, env)
    return wine.environment(env) if wine.is_windows_binary(BINARY) else env


def normal_stderr(completed):
    """The Windows program ends its lines on standard error with CR LF, as
    text written there does on Windows: the tests read LF, as from Linux."""
    if wine.is_windows_binary(BINARY) and completed.stderr:
        completed.stderr = completed.stderr.replace(b"\r\n", b"\n")
    return completed


def run_ormi(*args, tmpdir=None, env=None, timeout=300, wrapper=(), **popen):
    """The binary on a raw command line (`args`), in the run's environment;
    `wrapper` is a command that runs it (its arguments followed by the binary
    and `args`)."""
    return normal_stderr(subprocess.run([*wrapper, *command(*args)], capture_output=True,
                                        env=run_environment(tmpdir, env), timeout=timeout,
                                        **popen))


def read_log(path):
    """The lines of a processing log ([] when there is none)."""
    if not os.path.exists(path):
        return []
    with open(path, "rb") as f:
        return f.read().decode("cp1252").split("\r\n")


@dataclass
class Variable:
    name: str
    value: str
    type_letter: str = "C"
    row: str = ""


@dataclass
class RunResult:
    status: int
    stderr: str
    log: str
    output: str = ""

    @property
    def log_lines(self):
        return self.log.split("\r\n")

    def counter(self, label):
        """The number after a footer label such as "Risolte:"."""
        values = re.findall(r"^" + re.escape(label) + r"\s*(-?\d+)", self.log, re.MULTILINE)
        return int(values[-1]) if values else None

    def messages(self):
        """The log lines that carry an error message."""
        return [line for line in self.log_lines if line.startswith("Errore - ")]


@dataclass
class Job:
    """One job file and its run. The job file is `name` in `folder`; the log is
    ormi.log beside it, another path when `log` is one, none when it is
    False."""
    folder: str
    file_in: str = ""
    file_out: str = ""
    variables: list = field(default_factory=list)
    tables: list = field(default_factory=list)
    flags: list = field(default_factory=list)  # keywords such as "&VISIBILE"
    log: object = True
    editor: str = "WORD"
    ident: str = "prova e2e"
    name: str = "job.txt"

    def text(self):
        lines = [job_line("&IDENT", self.ident)]
        lines.append(job_line("&FILEIN", self.file_in))
        lines.append(job_line("&FILEOUT", self.file_out))
        if self.log:
            lines.append(job_line("&FILELOG", self.log_path))
        for flag in self.flags:
            lines.append(job_line(flag))
        for name in self.tables:
            lines.append(job_line(name, row="ZZZZ"))
        for v in self.variables:
            lines.append(job_line(v.name, v.value, v.row, v.type_letter))
        return "\r\n".join(lines) + "\r\n"

    @property
    def log_path(self):
        if isinstance(self.log, str):
            return self.log
        return os.path.join(self.folder, "ormi.log")

    @property
    def job_path(self):
        return os.path.join(self.folder, self.name)

    def write(self):
        """Writes the job file; its path."""
        with open(self.job_path, "wb") as f:
            f.write(self.text().encode("cp1252"))
        return self.job_path

    def start(self, tmpdir=None, env=None, **popen):
        """Writes the job file and starts the run without waiting for it; the
        log of an earlier run stays (an appending log may want it)."""
        self.write()
        return subprocess.Popen(command(self.job_path, "#" + self.editor),
                                env=run_environment(tmpdir, env), **popen)

    def run(self, tmpdir=None, env=None, timeout=300, preexec_fn=None, wrapper=()):
        """Writes the job file, removes the log of an earlier run, runs and
        waits."""
        self.write()
        if self.log and os.path.exists(self.log_path):
            os.remove(self.log_path)
        completed = run_ormi(self.job_path, "#" + self.editor, tmpdir=tmpdir, env=env,
                             timeout=timeout, preexec_fn=preexec_fn, wrapper=wrapper)
        log = "\r\n".join(read_log(self.log_path)) if self.log else ""
        return RunResult(completed.returncode, completed.stderr.decode("utf-8", "replace"), log,
                         self.file_out)


def start_pdf_printer():
    """Starts CUPS with a PDF printer as the default (scripts/start-printer.sh);
    False where that cannot be done here (not root, CUPS or poppler missing)."""
    if os.geteuid() != 0 or not shutil.which("lpadmin") or not shutil.which("pdfinfo"):
        return False
    script = os.path.join(SOURCE_DIR, "scripts", "start-printer.sh")
    return subprocess.run(["bash", script], capture_output=True).returncode == 0


def printed_pdfs():
    """The PDFs the printer has written so far; pass them to wait_for_print."""
    return set(glob.glob(os.path.join(PDF_DIR, "*.pdf")))


def wait_for_print(before, document_name, attempts=300):
    """The PDFs printed since `before` whose name holds `document_name` (the
    print job carries the document's name; other tests may print meanwhile).
    The printer writes its file after the run ends, so this waits up to
    `attempts` tenths of a second for one, then half a second more for it to be
    whole."""
    printed = []
    for _ in range(attempts):
        printed = [p for p in printed_pdfs() - before if document_name in os.path.basename(p)]
        if printed:
            time.sleep(0.5)
            break
        time.sleep(0.1)
    return printed


def merge(folder, template, variables, **options):
    """Writes `template` (a python-docx Document or a path) to the folder and
    merges it into out.docx."""
    template_path = os.path.join(folder, "template.docx")
    if isinstance(template, str):
        if os.path.abspath(template) != template_path:
            shutil.copyfile(template, template_path)
    else:
        template.save(template_path)
    job = Job(folder, template_path, os.path.join(folder, "out.docx"), list(variables), **options)
    return job.run()


def add_runs(paragraph, *pieces):
    """Writes a paragraph as several runs, so that references are split."""
    for piece in pieces:
        paragraph.add_run(piece)
    return paragraph


def body_texts(document):
    """The text of every paragraph of the body outside tables."""
    return [p.text for p in document.paragraphs]


def table_texts(table):
    return [[cell.text for cell in row.cells] for row in table.rows]


def text_box_texts(document_or_part_element):
    """The paragraph texts of every text box (DrawingML and VML) in an element."""
    texts = []
    for box in document_or_part_element.iter(qn("w:txbxContent")):
        for p in box.iter(qn("w:p")):
            texts.append("".join(t.text or "" for t in p.iter(qn("w:t"))))
    return texts


def all_text(path):
    """Every w:t text of every XML part of a .docx, joined: what a reader sees."""
    import zipfile
    chunks = []
    with zipfile.ZipFile(path) as z:
        for name in z.namelist():
            if name.startswith("word/") and name.endswith(".xml"):
                chunks.append(z.read(name).decode("utf-8", "replace"))
    return "\n".join(chunks)


def libreoffice_text(path, folder):
    """The document converted to plain text by LibreOffice, in its own profile."""
    profile = tempfile.mkdtemp(prefix="lo-profile-", dir=folder)
    out_dir = os.path.join(folder, "lo-out")
    os.makedirs(out_dir, exist_ok=True)
    subprocess.run(["soffice", f"-env:UserInstallation=file://{profile}", "--headless",
                    "--convert-to", "txt:Text (encoded):UTF8", "--outdir", out_dir, path],
                   capture_output=True, timeout=300, check=False)
    target = os.path.join(out_dir, os.path.splitext(os.path.basename(path))[0] + ".txt")
    if not os.path.exists(target):
        return None
    with open(target, "rb") as f:
        return f.read().decode("utf-8-sig", "replace")


def new_document():
    return docx.Document()


def open_document(path):
    return docx.Document(path)


def rewrite_docx(source, target, edits):
    """Copies a .docx, passing the named parts through edit functions
    (text -> text); every other part is copied byte for byte."""
    import zipfile
    with zipfile.ZipFile(source) as zin, zipfile.ZipFile(target, "w") as zout:
        for info in zin.infolist():
            data = zin.read(info.filename)
            if info.filename in edits:
                data = edits[info.filename](data.decode("utf-8")).encode("utf-8")
            zout.writestr(info, data)


def docx_parts(path):
    import zipfile
    with zipfile.ZipFile(path) as z:
        return {name: z.read(name) for name in z.namelist()}


def tiny_png(width=4, height=3, rgb=(200, 30, 30)):
    """A small valid PNG, built without any imaging library."""
    import struct
    import zlib

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def highlighted_text(paragraph):
    """The text of the runs of a paragraph that carry a yellow highlight, and
    of those that do not."""
    from docx.enum.text import WD_COLOR_INDEX
    marked, plain = "", ""
    for run in paragraph.runs:
        if run.font.highlight_color == WD_COLOR_INDEX.YELLOW:
            marked += run.text
        else:
            plain += run.text
    return marked, plain


def wait_for_file(path, attempts=100):
    import time
    for _ in range(attempts):
        if os.path.exists(path) and os.path.getsize(path) > 0:
            return True
        time.sleep(0.1)
    return False
