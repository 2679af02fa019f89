#pragma once
// The surfaces of the plot, owned by the main window and handed to the drawing routines,
// so that they run without a window.
#include "surface.h"

struct PlotSurfaces {
  Surface& Scope;      // visible plot, ScopeWidth x ScopeHeight
  Surface& ScopeBuff;  // hidden traces, same size
  Surface& Grid;       // hidden grid, one column per bin (N/2 wide)
  Surface& AxisLabel;  // visible axes picture that holds Scope at (PlotLeft, PlotTop)
  Surface& XAxisBuff;  // hidden frequency strip, N/2 wide
  int PlotTop = 2;     // y of Scope inside AxisLabel
};
