// Compiled with -mlong-double-64 only: the core must pick the software type.
#include "Extended.h"

static_assert(mirror::ext::inSoftware, "a 53-bit long double must select SoftExtended");
static_assert(sizeof(mirror::ext::Extended) == 16);
