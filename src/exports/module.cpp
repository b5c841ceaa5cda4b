#include "jxhist/jxhist.h"

// What applications build in their own memory has the layout that they were promised.
static_assert(sizeof(jxhist::IID) == 16);
