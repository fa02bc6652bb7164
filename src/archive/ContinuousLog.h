#pragma once

#include "records/Ports.h"

#include <string>

namespace lumo {

/** <appdir>/Logs/AllLog.txt */
std::string ContinuousLogPath();

/**
 * Extends the continuous log with a freshly extracted log and returns the file to load
 * next: the continuous log when it was created or extended, otherwise newLog.
 *
 * The first download creates AllLog.txt as a copy of newLog (and newLog is what is
 * loaded); a first log without a record line does not. Afterwards the lines of newLog that
 * follow the continuous log's last record line are appended; when that line does not occur
 * in newLog, the record lines later than it are; a continuous log without a record line
 * goes on with the whole of newLog. A newLog that begins after the end of the continuous
 * log leaves a gap: the period message is shown through messenger and nothing is written.
 *
 * The continuous log is written beside and renamed into place; a failed write raises the
 * file-create error and leaves the previous file as it was. A newLog that cannot be read
 * raises the file-open error while the continuous log exists.
 */
std::string AppendContinuousLog(const std::string& newLog, TMessenger& messenger);

} // namespace lumo
