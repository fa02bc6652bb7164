#include "ReportWriter.h"
