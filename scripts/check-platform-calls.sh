#!/usr/bin/env bash
# Every call into the operating system goes through src/platform: a source
# elsewhere that includes a system header or reads the environment fails the
# run, naming the file and the line. The files allowed below say why.
set -euo pipefail
cd "$(dirname "$0")/.."

# System headers and calls that belong in src/platform. (The UNO headers the
# office layer includes, <osl/...>, <rtl/...>, <com/sun/star/...>, are the
# office's own interface, not the system's, and are not matched.)
pattern='#include <(unistd|fcntl|dirent|dlfcn|signal|spawn|pwd|grp|poll|termios|pthread|windows|winbase|io|direct|process|shellapi|shlobj)\.h>'
pattern+='|#include <sys/|#include <(filesystem|csignal)>|std::filesystem|\b(std::)?(getenv|setenv|unsetenv|secure_getenv)\s*\('
# Starting, waiting for and ending processes, exit and signal hooks, and the
# system's process tables.
pattern+='|(^|[^A-Za-z0-9_.>])(::|std::)?(fork|vfork|execve|execv|execvp|posix_spawn|waitpid|kill|killpg|prctl|setpgid|atexit|sigaction|signal|raise)\s*\('
pattern+='|"/proc/'

# Allowed, with the reason:
#  src/platform/          the layer itself.
#  *_test.cpp, *_fixture.h
#                         tests make their fixtures on disk, start children and
#                         read their own settings (ORMI_CORPUS_DIR) directly; they
#                         are not part of the program.
allowed='^src/platform/|_test\.cpp$|_fixture\.h$'

found=$(grep -rnE "$pattern" src --include='*.cpp' --include='*.h' | grep -vE "^[^:]+:[0-9]+:\s*//" |
          awk -F: -v allowed="$allowed" '$1 !~ allowed' || true)
if [ -n "$found" ]; then
  echo "system calls outside src/platform (put them behind a src/platform interface):" >&2
  echo "$found" >&2
  exit 1
fi
