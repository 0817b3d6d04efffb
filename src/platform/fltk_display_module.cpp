// The entries of the display module (see fltk_display_loader.cpp).
#include <FL/Fl.H>

#include "platform/fltk_display.h"

extern "C" ormi::Display* ormi_create_fltk_display() { return ormi::CreateFltkDisplay().release(); }

extern "C" int ormi_window_library_version() { return Fl::api_version(); }
