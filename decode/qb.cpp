#include "decode/qb.h"
