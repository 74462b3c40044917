#include "tvk_read.h"

tvk_model *tvk_read(const char *) { return nullptr; }
void tvk_free(tvk_model *) {}
