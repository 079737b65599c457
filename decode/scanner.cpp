#include "decode/scanner.h"
