// libmdb's header. Where libmdb is built with GLib, mdbtools.h includes glib.h inside
// extern "C", where GLib's C++ templates do not compile: included first, glib's include guard
// makes that inner include empty. Built without GLib, libmdb brings its own stand-ins for it,
// C functions declared without C linkage.
#pragma once

#if __has_include(<glib.h>)
#include <glib.h>
#else
extern "C" {
#include <mdbfakeglib.h>
}
#endif
#include <mdbtools.h>
