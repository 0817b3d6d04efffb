"""What the end-to-end tests of the Writer back-end build and read beside the
harness (ormi_e2e): templates built with python3-odf, merged by the real ormi
binary in the LibreOffice it starts itself (a Job with editor "SWRITER"), read
back with python3-odf; and the office processes a run leaves running.
"""

import subprocess

from odf import teletype, text as odftext
from odf.draw import Frame, TextBox
from odf.opendocument import OpenDocumentText, load
from odf.style import (Footer, Header, MasterPage, PageLayout, PageLayoutProperties,
                       Style, TableCellProperties, TableColumnProperties, TextProperties)
from odf.table import Table, TableCell, TableColumn, TableRow

from odf.namespaces import TABLENS, TEXTNS

P_QNAME = (TEXTNS, "p")
H_QNAME = (TEXTNS, "h")
TABLE_QNAME = (TABLENS, "table")


class Template:
    """An .odt template under construction: body paragraphs and tables, the
    header (and footer) of the standard page style, text boxes."""

    def __init__(self, header=None, footer=None, record_changes=False):
        self.doc = OpenDocumentText()
        if record_changes:
            self.doc.text.addElement(odftext.TrackedChanges(trackchanges="true"))
        layout = PageLayout(name="pm1")
        layout.addElement(PageLayoutProperties(pagewidth="21cm", pageheight="29.7cm"))
        self.doc.automaticstyles.addElement(layout)
        self.bold = Style(name="Bold", family="text")
        self.bold.addElement(TextProperties(fontweight="bold"))
        self.doc.styles.addElement(self.bold)
        master = MasterPage(name="Standard", pagelayoutname=layout)
        if header is not None:
            h = Header()
            for line in header:
                h.addElement(self._paragraph(line))
            master.addElement(h)
        if footer is not None:
            f = Footer()
            for line in footer:
                f.addElement(self._paragraph(line))
            master.addElement(f)
        self.doc.masterstyles.addElement(master)
        self.tables = 0

    def _paragraph(self, content):
        p = odftext.P()
        if isinstance(content, str):
            teletype.addTextToElement(p, content)
        else:  # pieces; a piece given as ("bold", text) gets a bold span
            for piece in content:
                if isinstance(piece, tuple):
                    span = odftext.Span(stylename=self.bold)
                    teletype.addTextToElement(span, piece[1])
                    p.addElement(span)
                else:
                    teletype.addTextToElement(p, piece)
        return p

    def paragraphs(self, *lines):
        for line in lines:
            self.doc.text.addElement(self._paragraph(line))
        return self

    def table(self, rows, name=None, background=None):
        """A table of rows of cells; a cell is a text or a list of paragraph
        texts. `background` colours every cell."""
        self.tables += 1
        table = Table(name=name or f"Tabella{self.tables}")
        cell_style = None
        if background:
            cell_style = Style(name=f"Cella{self.tables}", family="table-cell")
            cell_style.addElement(TableCellProperties(backgroundcolor=background))
            self.doc.automaticstyles.addElement(cell_style)
        width = max(len(r) for r in rows)
        table.addElement(TableColumn(numbercolumnsrepeated=width))
        for row in rows:
            tr = TableRow()
            for cell in row:
                tc = TableCell(stylename=cell_style) if cell_style else TableCell()
                for line in (cell if isinstance(cell, list) else [cell]):
                    tc.addElement(self._paragraph(line))
                tr.addElement(tc)
            table.addElement(tr)
        self.doc.text.addElement(table)
        return self

    def text_box(self, *lines):
        """A paragraph anchoring a text frame that holds `lines`."""
        p = odftext.P()
        frame = Frame(anchortype="paragraph", width="6cm", height="2cm")
        box = TextBox()
        for line in lines:
            box.addElement(self._paragraph(line))
        frame.addElement(box)
        p.addElement(frame)
        self.doc.text.addElement(p)
        return self

    def save(self, path):
        self.doc.save(path)
        return path


def _texts(element):
    return [teletype.extractText(p) for p in element.getElementsByType(odftext.P)]


class Result:
    """An .odt read back with python3-odf."""

    def __init__(self, path, normalised=False):
        """With `normalised`, what the office rewrites by itself on every
        save is left out: date and time fields (they show the day of the
        run, or of the save) and the change-tracking records."""
        self.doc = load(path)
        if normalised:
            for root in (self.doc.topnode, self.doc.masterstyles):
                for field in root.getElementsByType(odftext.Date) + \
                        root.getElementsByType(odftext.Time) + \
                        root.getElementsByType(odftext.ModificationDate) + \
                        root.getElementsByType(odftext.TrackedChanges):
                    field.parentNode.removeChild(field)

    def body(self):
        """The body's top-level paragraphs and tables, in order: a paragraph
        as its text, a table as a list of rows of cell texts."""
        items = []
        for node in self.doc.text.childNodes:
            if node.qname in (P_QNAME, H_QNAME):
                items.append(teletype.extractText(node))
            elif node.qname == TABLE_QNAME:
                items.append(self._rows(node))
        return items

    def body_paragraphs(self):
        return [i for i in self.body() if isinstance(i, str)]

    def tables(self):
        return {t.getAttribute("name"): self._rows(t)
                for t in self.doc.text.getElementsByType(Table)}

    @staticmethod
    def _rows(table):
        rows = []
        for tr in table.getElementsByType(TableRow):
            rows.append(["\n".join(_texts(tc)) for tc in tr.getElementsByType(TableCell)])
        return rows

    def cell_backgrounds(self, name):
        """The background colour of each cell of the named table, by row
        (None where the cell's style sets none)."""
        colours = {}
        for style in self.doc.automaticstyles.getElementsByType(Style):
            for props in style.getElementsByType(TableCellProperties):
                colour = props.getAttribute("backgroundcolor")
                if colour:
                    colours[style.getAttribute("name")] = colour
        for table in self.doc.text.getElementsByType(Table):
            if table.getAttribute("name") == name:
                return [[colours.get(tc.getAttribute("stylename")) for tc in
                         tr.getElementsByType(TableCell)] for tr in table.getElementsByType(TableRow)]
        return None

    def header(self):
        texts = []
        for master in self.doc.masterstyles.getElementsByType(MasterPage):
            if master.getAttribute("name") == "Standard":
                for h in master.getElementsByType(Header):
                    texts += _texts(h)
        return texts

    def footer(self):
        texts = []
        for master in self.doc.masterstyles.getElementsByType(MasterPage):
            if master.getAttribute("name") == "Standard":
                for f in master.getElementsByType(Footer):
                    texts += _texts(f)
        return texts

    def text_boxes(self):
        texts = []
        for box in self.doc.text.getElementsByType(TextBox):
            texts += _texts(box)
        return texts

    def change_tracking(self):
        """Whether the document records changes, and its change regions."""
        tracked = self.doc.text.getElementsByType(odftext.TrackedChanges)
        if not tracked:
            return False, 0
        return (tracked[0].getAttribute("trackchanges") != "false",
                len(tracked[0].getElementsByType(odftext.ChangedRegion)))

    def all_text(self):
        return "\n".join(_texts(self.doc.text) + self.header() + self.footer())


def office_processes(folder):
    """(id, parent id, command line) of each office process whose command line
    names `folder` (a run's office profile lives in its TMPDIR)."""
    out = subprocess.run(["ps", "-eo", "pid=,ppid=,args="], capture_output=True, text=True)
    processes = []
    for line in out.stdout.splitlines():
        pid, ppid, command_line = line.split(None, 2)
        if "soffice" in command_line and folder in command_line:
            processes.append((int(pid), int(ppid), command_line))
    return processes
