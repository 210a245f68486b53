// The stand-in server's HTTP library and the software renderer's driver are shared libraries built
// without the thread sanitizer: the sanitizer cannot see their synchronisation, and reports each
// racing with itself (the driver's drawing threads, once the machine is busy). Races in our own
// code are still reported.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libcpp-httplib.so\n"
           "called_from_lib:swrast_dri.so\n"
           "race:swrast_dri.so\n";
}
