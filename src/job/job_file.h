// The job parameter file: fixed-column lines of Windows-1252 text holding job
// keywords, variables and "ZZZZ" table-name lines. ParseJobFile works on the
// bytes; ReadJobParameterFile is the edge that opens the file and the log.
#pragma once

#include <string>
#include <string_view>

#include "job/job.h"

namespace ormi {

// Replaces the DOS code page 850 letters and the apostrophe of one line, in
// place, by their Windows-1252 forms.
void ConvertOemCharacters(std::string& line);

// Reads the row-number columns as the platform's number reading does (blanks
// skipped, sign, digits, fraction, exponent), rounded half to even and clamped
// to 16 bits; no number gives 0.
int ReadRowNumber(std::u16string_view field);

// Parses the bytes of a job file into job.settings, job.variables and
// job.table_names. Does not sort and reports nothing.
void ParseJobFile(std::string_view bytes, Job& job);

// Reads JobFilePath, opens the processing log and sorts the table, reporting
// the documented failures.
void ReadJobParameterFile(Job& job);

}  // namespace ormi
