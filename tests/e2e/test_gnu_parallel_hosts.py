"""The README's recipe for many jobs across machines: GNU parallel sends the job
files of a folder to two hosts over ssh, runs them there four at a time each,
and brings back every output and log.

The two hosts are network namespaces this test makes, each joined to this
machine by a veth pair with addresses of the test's own in 10.200.0.0/13
(checked against every address and route the machine has), each running
Debian's sshd on its own address with a host key made for the test; the
client logs in with a key made for the test, checks the host keys against a
known_hosts file the test writes, and reads no ssh configuration of the
machine. A namespace shares this machine's files, so the hosts run the build's
binary by its absolute path; but each sshd has a mount namespace of its own in
which the remote working folder is a folder of that host alone: job files get
there only by --transferfile and --basefile, outputs come back only by
--return. Half the jobs name the template transferred once to each host
(--basefile), half a shared one that both hosts see at one absolute path, as
on a network file system.

Everything the test starts (sshd and what runs under it, the namespaces, the
veths, parallel and its ssh) is stopped when it ends, failed or not; a run of
this test that was killed is cleaned up by the next one. It skips when not
root or when no namespace can be made."""

import csv
import ctypes
import ipaddress
import json
import os
import pwd
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import unittest

import ormi_e2e as e2e
import wine
from example_jobs import assert_failed, assert_merged, write_job_file

JOBS = 500  # as many as on one machine
BAD_JOB = 237  # its template is missing
HOSTS = 2
SLOTS = 4  # jobs at a time on each host
NAME = "ormi-hosts"  # namespaces ormi-hosts-PID-N; host ends of the veths ormihPID-N
SSHD = "/usr/sbin/sshd"
TOOLS = ("ip", "ssh", "ssh-keygen", "rsync", "parallel", "unshare", SSHD)


def run(*args, **options):
    return subprocess.run(args, check=True, capture_output=True, text=True, timeout=30,
                          **options)


def veth(pid, n):
    return f"ormih{pid}-{n}"


def namespace(pid, n):
    return f"{NAME}-{pid}-{n}"


def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        pass
    return True


def end_processes(pids, wait=5.0):
    """SIGTERM, then SIGKILL for what is still there after `wait` seconds."""
    for number in (signal.SIGTERM, signal.SIGKILL):
        for pid in pids:
            try:
                os.kill(pid, number)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + wait
        while time.monotonic() < deadline and any(alive(pid) for pid in pids):
            time.sleep(0.05)


def remove_host(pid, n):
    """Ends every process in the namespace, then removes its veth and the
    namespace (each only when it is there)."""
    ns = namespace(pid, n)
    if ns in namespaces():
        listed = subprocess.run(["ip", "netns", "pids", ns], capture_output=True, text=True,
                                timeout=30)
        end_processes([int(p) for p in listed.stdout.split()])
    subprocess.run(["ip", "link", "del", veth(pid, n)], capture_output=True, timeout=30)
    if ns in namespaces():
        run("ip", "netns", "del", ns)


def namespaces():
    listed = subprocess.run(["ip", "netns", "list"], capture_output=True, text=True, timeout=30)
    return [line.split()[0] for line in listed.stdout.splitlines() if line.strip()]


def remove_stale_hosts():
    """The hosts and the folder of an earlier run of this test that was
    killed (its process is gone)."""
    pattern = re.compile(re.escape(NAME) + r"-(\d+)-(\w+)")
    for ns in namespaces():
        match = re.fullmatch(re.escape(NAME) + r"-(\d+)-(\d+)", ns)
        if match and not alive(int(match.group(1))):
            remove_host(int(match.group(1)), int(match.group(2)))
    for name in os.listdir(tempfile.gettempdir()):
        match = pattern.fullmatch(name)
        if match and not alive(int(match.group(1))):
            shutil.rmtree(os.path.join(tempfile.gettempdir(), name), ignore_errors=True)


def networks_in_use():
    """Every network the machine has an address on or a route to."""
    used = []
    addresses = json.loads(run("ip", "-j", "-4", "addr", "show").stdout)
    for link in addresses:
        for info in link.get("addr_info", []):
            used.append(ipaddress.ip_network(f"{info['local']}/{info['prefixlen']}",
                                             strict=False))
    for route in json.loads(run("ip", "-j", "-4", "route", "show", "table", "all").stdout):
        if route.get("dst") not in (None, "default"):
            used.append(ipaddress.ip_network(route["dst"], strict=False))
    return used


def free_network(pid):
    """A /24 in 10.200.0.0/13 that nothing on the machine uses, the first
    tried chosen by the process id so that runs side by side differ."""
    used = networks_in_use()
    candidates = list(ipaddress.ip_network("10.200.0.0/13").subnets(new_prefix=24))
    for k in range(len(candidates)):
        candidate = candidates[(pid + k * 7919) % len(candidates)]
        if not any(candidate.overlaps(network) for network in used):
            return candidate
    raise unittest.SkipTest("no free network in 10.200.0.0/13")


def die_with_parent():
    """The started process gets SIGTERM when the test process ends."""
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


SSHD_CONFIG = """\
ListenAddress {address}:22
HostKey {folder}/host{n}_key
AuthorizedKeysFile {folder}/authorized_keys
PidFile none
PermitRootLogin prohibit-password
PubkeyAuthentication yes
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
UseDNS no
PrintMotd no
PrintLastLog no
X11Forwarding no
AllowTcpForwarding no
MaxStartups 100:30:200
MaxSessions 100
LoginGraceTime 30
"""

SSH_CONFIG = """\
Host *
  User root
  IdentityFile {folder}/client_key
  IdentitiesOnly yes
  IdentityAgent none
  UserKnownHostsFile {folder}/known_hosts
  GlobalKnownHostsFile /dev/null
  StrictHostKeyChecking yes
  BatchMode yes
  ConnectTimeout 10
  ServerAliveInterval 5
  ServerAliveCountMax 3
  LogLevel ERROR
  # One connection per host, shared by every ssh and rsync of its jobs.
  ControlMaster auto
  ControlPath {folder}/ssh-%C
  ControlPersist 30
"""


def sshd_command(address, n, folder, remote, own):
    """sshd in the namespace, in a mount namespace of its own where /run and
    /var/log are empty (its privilege-separation folder goes in the first,
    the login records of its sessions in the second), root's ~/.bashrc of this
    machine, which bash reads for every command run over ssh, is empty, and
    the remote working folder is the host's own folder."""
    bashrc = os.path.join(pwd.getpwuid(0).pw_dir, ".bashrc")
    setup = (f"mount -t tmpfs -o mode=0755 ormi-run /run && mkdir /run/sshd && "
             f"mount -t tmpfs -o mode=0755 ormi-log /var/log && "
             f"{{ ! [ -f {bashrc} ] || mount --bind /dev/null {bashrc}; }} && "
             f"mount --bind {own} {remote} && "
             f"exec {SSHD} -D -e -f {folder}/sshd{n}_config")
    return ["ip", "netns", "exec", namespace(os.getpid(), n),
            "unshare", "--mount", "--propagation", "private", "sh", "-c", setup]


def stop_connection(ssh_config, host):
    """Ends ssh's shared connection to the host, when there is one."""
    check = subprocess.run(["ssh", "-F", ssh_config, "-O", "check", host], capture_output=True,
                           text=True, timeout=30)
    master = re.search(r"pid=(\d+)", check.stderr)
    if master:
        subprocess.run(["ssh", "-F", ssh_config, "-O", "exit", host], capture_output=True,
                       timeout=30)
        end_processes([int(master.group(1))])


def wait_for_port(address, seconds=20):
    deadline = time.monotonic() + seconds
    while True:
        try:
            with socket.create_connection((str(address), 22), timeout=1):
                return
        except OSError:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.1)


@unittest.skipUnless(all(shutil.which(tool) for tool in TOOLS),
                     "needs " + ", ".join(TOOLS) + " (openssh-server, rsync, parallel)")
@unittest.skipIf(wine.is_windows_binary(e2e.BINARY), "the hosts run the Linux program")
class GnuParallelHostsTest(unittest.TestCase):
    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("making network namespaces needs root")
        remove_stale_hosts()
        self.folder = tempfile.mkdtemp(prefix=f"{NAME}-{os.getpid()}-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        self.sshd = []
        self.addCleanup(self.stop_hosts)
        pid = os.getpid()
        try:
            run("ip", "netns", "add", namespace(pid, 1))
        except subprocess.CalledProcessError as error:
            self.skipTest("no network namespace can be made: " + error.stderr.strip())
        network = free_network(pid)
        self.addresses = []
        for n in range(1, HOSTS + 1):
            if n > 1:
                run("ip", "netns", "add", namespace(pid, n))
            # A /30 per host: this machine's end .4n-3, the host's .4n-2.
            near, far = network[4 * n - 3], network[4 * n - 2]
            ns = namespace(pid, n)
            run("ip", "link", "add", veth(pid, n), "type", "veth", "peer", "name", "eth0",
                "netns", ns)
            run("ip", "addr", "add", f"{near}/30", "dev", veth(pid, n))
            run("ip", "link", "set", veth(pid, n), "up")
            run("ip", "-n", ns, "addr", "add", f"{far}/30", "dev", "eth0")
            run("ip", "-n", ns, "link", "set", "eth0", "up")
            run("ip", "-n", ns, "link", "set", "lo", "up")
            self.addresses.append(far)

    def stop_hosts(self):
        ssh_config = os.path.join(self.folder, "ssh_config")
        for n in range(1, HOSTS + 1):
            if os.path.exists(ssh_config):
                stop_connection(ssh_config, f"host{n}")
        end_processes([process.pid for process in self.sshd])
        for process in self.sshd:
            process.wait(timeout=10)
        for n in range(1, HOSTS + 1):
            remove_host(os.getpid(), n)

    def start_hosts(self):
        """The keys, known_hosts, the client's ssh configuration, and an sshd
        on each host. Returns the ssh configuration's path."""
        folder = self.folder
        remote = os.path.join(folder, "remote")
        os.mkdir(remote)
        run("ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-C", "ormi test client",
            "-f", os.path.join(folder, "client_key"))
        shutil.copyfile(os.path.join(folder, "client_key.pub"),
                        os.path.join(folder, "authorized_keys"))
        known_hosts, ssh_config = [], SSH_CONFIG.format(folder=folder)
        for n, address in enumerate(self.addresses, 1):
            key = os.path.join(folder, f"host{n}_key")
            run("ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-C", f"host{n}", "-f", key)
            with open(key + ".pub") as f:
                known_hosts.append(f"{address} " + " ".join(f.read().split()[:2]))
            with open(os.path.join(folder, f"sshd{n}_config"), "w") as f:
                f.write(SSHD_CONFIG.format(address=address, folder=folder, n=n))
            own = os.path.join(folder, f"host{n}")
            os.mkdir(own)
            ssh_config = f"Host host{n}\n  HostName {address}\n" + ssh_config
            log = open(os.path.join(folder, f"sshd{n}.log"), "w")
            self.addCleanup(log.close)
            self.sshd.append(subprocess.Popen(sshd_command(address, n, folder, remote, own),
                                              stdin=subprocess.DEVNULL, stdout=log,
                                              stderr=subprocess.STDOUT,
                                              preexec_fn=die_with_parent))
        with open(os.path.join(folder, "known_hosts"), "w") as f:
            f.write("\n".join(known_hosts) + "\n")
        with open(os.path.join(folder, "ssh_config"), "w") as f:
            f.write(ssh_config)
        for address in self.addresses:
            wait_for_port(address)
        return os.path.join(folder, "ssh_config"), remote

    def sshd_logs(self):
        texts = []
        for n in range(1, HOSTS + 1):
            with open(os.path.join(self.folder, f"sshd{n}.log")) as f:
                texts.append(f"sshd{n}: " + f.read()[-1500:])
        return "\n".join(texts)

    def test_a_folder_of_jobs_across_two_hosts(self):
        ssh_config, remote = self.start_hosts()
        # The job files, the template sent to the hosts and, once back, the
        # outputs and logs, side by side in one folder.
        work = os.path.join(self.folder, "work")
        shared = os.path.join(self.folder, "shared")
        for sub in (work, shared):
            os.mkdir(sub)
        source = os.path.join(e2e.SOURCE_DIR, "examples", "lettera.docx")
        shutil.copyfile(source, os.path.join(work, "lettera.docx"))
        shutil.copyfile(source, os.path.join(shared, "lettera.docx"))
        for i in range(JOBS):
            # Even jobs the transferred template, odd ones the shared one.
            template = "lettera.docx" if i % 2 == 0 else os.path.join(shared, "lettera.docx")
            write_job_file(os.path.join(work, f"lettera-{i:03d}.txt"), i,
                           template if i != BAD_JOB else template + ".manca",
                           f"lettera-{i:03d}.docx", f"lettera-{i:03d}.log")

        # The recipe as the README gives it, with the test's ssh configuration
        # and the build's binary.
        joblog = os.path.join(self.folder, "ormi.joblog")
        logins = ",".join(f"{SLOTS}/host{n}" for n in range(1, HOSTS + 1))
        recipe = (f"parallel --ssh 'ssh -F {ssh_config}' -S {logins} --workdir {remote} "
                  f"--basefile lettera.docx --transferfile {{}} "
                  f"--return {{.}}.docx --return {{.}}.log --cleanup "
                  f"--joblog {joblog} {e2e.BINARY} {{}} '\\#WORD' ::: lettera-*.txt")
        environment = e2e.environment(env={"HOME": self.folder, "TMPDIR": self.folder})
        parallel = subprocess.Popen(recipe, shell=True, cwd=work, env=environment,
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                    start_new_session=True, preexec_fn=die_with_parent)
        try:
            _, stderr = parallel.communicate(timeout=300)
        finally:
            # parallel and every ssh and rsync it started.
            try:
                os.killpg(parallel.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            parallel.wait()
        diagnostics = stderr[-3000:] + "\n" + self.sshd_logs()
        # parallel's own status is the number of jobs that failed.
        self.assertEqual(parallel.returncode, 1, diagnostics)

        with open(joblog, newline="") as f:
            rows = list(csv.DictReader(f, delimiter="\t"))
        self.assertEqual(len(rows), JOBS, diagnostics)
        statuses = {row["Command"].split()[1]: int(row["Exitval"]) for row in rows}
        self.assertEqual(len(statuses), JOBS)
        failed = sorted(name for name, status in statuses.items() if status != 0)
        self.assertEqual(failed, [f"lettera-{BAD_JOB:03d}.txt"], diagnostics)
        self.assertEqual(statuses[failed[0]], 1)
        self.assertEqual({int(row["Signal"]) for row in rows}, {0})
        # Both hosts took jobs.
        self.assertEqual({row["Host"] for row in rows},
                         {f"host{n}" for n in range(1, HOSTS + 1)}, diagnostics)

        for i in range(JOBS):
            out = os.path.join(work, f"lettera-{i:03d}.docx")
            log = os.path.join(work, f"lettera-{i:03d}.log")
            if i == BAD_JOB:
                assert_failed(self, i, out, log, "Errore - File di Input inesistente")
            else:
                assert_merged(self, i, out, log)
        self.assertEqual(sorted(name for name in os.listdir(work) if name.endswith(".docx")),
                         sorted(["lettera.docx"] + [f"lettera-{i:03d}.docx" for i in range(JOBS)
                                                    if i != BAD_JOB]))
        # --cleanup left no file on the hosts (the folders rsync and the jobs
        # made may stay); nothing was written to this machine's side of the
        # remote working folder.
        for n in range(1, HOSTS + 1):
            left = [os.path.join(d, name)
                    for d, _, files in os.walk(os.path.join(self.folder, f"host{n}"))
                    for name in files]
            self.assertEqual(left, [], n)
        self.assertEqual(os.listdir(remote), [])


if __name__ == "__main__":
    unittest.main()
