#pragma once
// The open-and-report commands.
