// The entry of the display module (see fltk_display_loader.cpp).
#include "platform/fltk_display.h"

extern "C" ormi::Display* ormi_create_fltk_display() { return ormi::CreateFltkDisplay().release(); }
