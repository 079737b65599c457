#include "settings/options.h"
void LoadOptions() {}
int StoreOptions(void*) { return 0; }
