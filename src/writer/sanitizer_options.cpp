// The defaults of the AddressSanitizer build (ORMI_SANITIZE); a run's
// ASAN_OPTIONS add to them.
//
// intercept_tls_get_addr=0: the runtime of GCC up to 13 records the dynamic
// thread-local storage of libraries loaded with dlopen (the Writer module and
// the UNO libraries it loads) by a guess made for glibc 2.19: a block that
// starts 16 bytes past a page boundary is taken to follow a header holding its
// real start and size. Since glibc 2.25 there is no such header, and a block
// that starts there by chance is recorded with the two words in front of it,
// which are the allocator's own chunk header. At exit LeakSanitizer scans that
// range, its tracer dies of SIGSEGV ("Tracer caught signal 11") and the run
// ends with SIGABRT, about once in a hundred Writer runs. Without the
// interception those blocks are not scanned as roots of their own.
#if defined(__SANITIZE_ADDRESS__)

extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

#endif
