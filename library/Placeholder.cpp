#include "Bounded.h"
