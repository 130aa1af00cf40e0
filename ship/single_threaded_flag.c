/* libstdc++'s headers read glibc's __libc_single_threaded, new in glibc 2.32,
   to skip atomic reference counting in single-threaded processes. This
   hidden definition answers those reads inside the library with "threads may
   run", which is always right (a JVM has many), so the library needs no
   glibc newer than 2.31 for it. */
__attribute__((visibility("hidden"))) char __libc_single_threaded = 0;
