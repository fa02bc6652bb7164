#include "OpenCommands.h"
