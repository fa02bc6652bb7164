#include "ReportWriter.h"

#include <gtest/gtest.h>
