#include "Navigation.h"

#include <gtest/gtest.h>
