// The stand-in server's HTTP library is a shared library built without the thread sanitizer: the
// sanitizer cannot see its synchronisation, and reports the library racing with itself. Races in
// our own code are still reported.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libcpp-httplib.so\n";
}
