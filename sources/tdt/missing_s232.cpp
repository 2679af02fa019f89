#include "missing_s232.h"

void MissingS232::Raise() { throw S232Unavailable("the lab A/D driver library is not installed"); }
