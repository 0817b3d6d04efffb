#!/usr/bin/env bash
# Starts the CUPS scheduler (there is no service manager here) and makes a PDF
# printer the default, so that printing is tested for real: jobs land as PDF
# files in ~/PDF of the user who prints. Idempotent; needs root.
set -euo pipefail
pgrep -x cupsd >/dev/null || /usr/sbin/cupsd
for _ in $(seq 100); do lpstat -r >/dev/null 2>&1 && break; sleep 0.1; done
if ! lpstat -p ORMI_PDF >/dev/null 2>&1; then
  lpadmin -p ORMI_PDF -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd -E 2>/dev/null
fi
lpadmin -d ORMI_PDF
