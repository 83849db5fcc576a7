// SPDX-License-Identifier: GPL-3.0-or-later
// On the POSIX systems nothing needs to know that the game runs (Running.h).
#include "Running.h"

TRunningMark::TRunningMark() = default;
TRunningMark::~TRunningMark() = default;
