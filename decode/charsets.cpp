#include "decode/charsets.h"
