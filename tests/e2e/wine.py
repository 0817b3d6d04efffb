"""Running the Windows program (build-windows/ormi.exe) under Wine, for the end-to-end tests.

Each test process has one private Wine prefix, made on first use in a temporary folder and
removed, with its wineserver, when the process ends; nothing of the user's own prefix is
touched and nothing is fetched. Wine keeps its server's socket in TMPDIR, so every run gets the
prefix's own TMPDIR; the TMPDIR a test gives a run becomes the Windows program's temporary
folder (TEMP and TMP, which the prefix's registry takes from ORMI_WINE_TEMP).

A program that asks for a window (ormi.exe does, to learn whether it has a display) needs the
prefix's desktop process, explorer.exe /desktop, which Wine starts on demand and ends about a
second after the last program using the desktop has ended. Started by a run, it inherits the
run's standard output and error and keeps them open for two seconds after the run, so that a
reader waiting for their end waits that long; a run that starts while the desktop is ending
waits about ten seconds for it. So the prefix keeps one program on its desktop from its making
to the end of the test process (cmd.exe waiting for a key that never comes, its input a pipe
of this process, so that it ends with this process however that ends): the desktop started by
the making of the prefix serves every run, with nothing of theirs, and the wineserver stays
with it.
"""

import atexit
import os
import shutil
import subprocess
import tempfile

WINE = shutil.which("wine64") or "/usr/lib/wine/wine64"
WINESERVER = shutil.which("wineserver") or "/usr/lib/wine/wineserver64"
_prefix = None
_folder = None
_keeper = None
# The X display Wine draws on, for a test process that checks windows; None runs every program
# without one. The prefix's desktop process takes it when it starts, with the first run, so it is
# set before that and not changed.
display = None


def is_windows_binary(path):
    return path.lower().endswith(".exe")


def prefix():
    """The private prefix of this test process, made on first use."""
    global _prefix, _folder
    if _prefix is None:
        _folder = tempfile.mkdtemp(prefix="ormi-wine-")
        _prefix = os.path.join(_folder, "prefix")
        os.makedirs(os.path.join(_folder, "tmp"))
        os.makedirs(os.path.join(_folder, "temp"))
        atexit.register(_remove, _folder, _prefix)
        _boot()
        _keep_desktop()
        for name in ("TEMP", "TMP"):
            run([WINE, "reg", "add", "HKCU\\Environment", "/v", name, "/t", "REG_EXPAND_SZ",
                 "/d", "%ORMI_WINE_TEMP%", "/f"], timeout=120)
    return _prefix


def _boot():
    """Makes the prefix. On a loaded machine Wine's first start of a new prefix now and then
    fails at once ("could not load kernel32.dll, status c0000135", the prefix half made); a
    second start in a prefix made anew from nothing works, so the prefix gets three tries, each
    after its server is ended and what the one before made is removed."""
    for attempt in range(3):
        completed = run([WINE, "wineboot", "-i"], timeout=300)
        if completed.returncode == 0:
            return
        _end_server(_folder, _prefix)
        shutil.rmtree(_prefix, ignore_errors=True)
    raise RuntimeError("wineboot failed: " + completed.stderr.decode("utf-8", "replace"))


def _end_server(folder, prefix_path):
    env = dict(os.environ, WINEPREFIX=prefix_path, TMPDIR=os.path.join(folder, "tmp"))
    subprocess.run([WINESERVER, "-k"], env=env, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)


def environment(base):
    """`base` (without a display) with the private prefix, Wine's debug output off and a UTF-8 locale, so that the
    environment's non-ASCII letters reach the program intact."""
    prefix()
    env = dict(base)
    temp = env.get("TMPDIR") or os.path.join(_folder, "temp")
    env["ORMI_WINE_TEMP"] = windows_path(temp)
    env["TMPDIR"] = os.path.join(_folder, "tmp")
    env["WINEPREFIX"] = _prefix
    env["WINEDEBUG"] = "-all"
    env.setdefault("LANG", "C.UTF-8")
    env.pop("DISPLAY", None)
    if display:
        env["DISPLAY"] = display
    return env


def run(command, env=None, timeout=300, cwd=None):
    """Runs a Wine command with its standard output and error sent to files; a
    CompletedProcess with both read back."""
    env = environment(env if env is not None else os.environ)
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                   env=env, cwd=cwd)
        try:
            status = process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            raise
        out.seek(0)
        err.seek(0)
        return subprocess.CompletedProcess(command, status, out.read(), err.read())


def run_program(binary, args, env=None, timeout=300, cwd=None):
    """The Windows program `binary` with Unix arguments `args` (Wine joins them into its
    command line with one blank between them)."""
    prefix()
    return run([WINE, binary, *args], env=env, timeout=timeout, cwd=cwd)


def run_command_line(binary, command_line, env=None, timeout=300):
    """The Windows program `binary` started from inside Wine with exactly `command_line` (its
    own name included), through ormi_launch.exe beside it."""
    prefix()
    launcher = os.path.join(os.path.dirname(binary), "ormi_launch.exe")
    env = dict(env if env is not None else os.environ)
    env["ORMI_LAUNCH_COMMAND_LINE"] = command_line
    return run([WINE, launcher], env=env, timeout=timeout)


def windows_path(path):
    """A Unix path as a Windows program names it: on drive Z:, which Wine maps to /."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def _keep_desktop():
    """Starts the program that holds the prefix's desktop until this process ends."""
    global _keeper
    _keeper = subprocess.Popen([WINE, "cmd.exe", "/c", "pause"], stdin=subprocess.PIPE,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               env=environment(os.environ))


def _remove(folder, prefix_path):
    if _keeper is not None:
        _keeper.stdin.close()  # the key it waits for: end of input
        try:
            _keeper.wait(timeout=60)
        except subprocess.TimeoutExpired:
            _keeper.kill()
            _keeper.wait()
    _end_server(folder, prefix_path)
    shutil.rmtree(folder, ignore_errors=True)
