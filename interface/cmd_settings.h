// Settings commands and the settings they change.
#pragma once

extern int asymmetry_enabled;  // 1: the asymmetric king-safety and pawn terms apply; "asymmetry"
