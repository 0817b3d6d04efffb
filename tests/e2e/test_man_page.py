"""The manual page ormi(1) as the build writes it: groff and man render it
without a warning, it has the usual sections, its footer carries the version
that --version prints, and it explains every message the program reports."""
import os
import re
import subprocess
import unittest

BINARY = os.environ.get("ORMI_BINARY", "")
SOURCE = os.environ.get("ORMI_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
PAGE = os.path.join(os.path.dirname(BINARY), "ormi.1")


@unittest.skipUnless(os.path.exists(PAGE), "the manual page was not built (no pandoc)")
class ManPageTest(unittest.TestCase):
    def render(self, width):
        result = subprocess.run(["man", "-l", PAGE], capture_output=True, text=True,
                                env=dict(os.environ, MANWIDTH=str(width)))
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        return result.stdout

    def test_renders_without_warnings(self):
        result = subprocess.run(["groff", "-man", "-t", "-ww", "-z", PAGE], capture_output=True,
                                text=True)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        for width in (60, 80, 132):
            with self.subTest(width=width):
                self.render(width)

    def test_sections_and_version(self):
        text = self.render(80)
        headings = [line for line in text.splitlines() if re.fullmatch(r"[A-Z][A-Z ]+", line)]
        self.assertEqual(headings, ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS",
                                    "JOB PARAMETER FILE", "TEMPLATE LANGUAGE", "PROCESSING LOG",
                                    "EXIT STATUS", "FILES", "ENVIRONMENT", "EXAMPLE", "SEE ALSO"])
        version = subprocess.run([BINARY, "--version"], capture_output=True,
                                 text=True).stdout.splitlines()[0]
        self.assertRegex(text.splitlines()[-1], r"^" + re.escape(version) + r"\s+ORMI\(1\)$")

    def test_every_message_is_explained(self):
        with open(os.path.join(SOURCE, "src", "job", "messages.h"), encoding="utf-8") as f:
            messages = re.findall(r'u"((?:Errore - |ATTENZIONE)[^"]*)"', f.read())
        self.assertGreater(len(messages), 20)
        # Wide enough that no line is broken or hyphenated.
        text = " ".join(self.render(400).split())
        for message in messages:
            with self.subTest(message=message):
                self.assertIn(f'"{message.strip()}', text)


if __name__ == "__main__":
    unittest.main()
