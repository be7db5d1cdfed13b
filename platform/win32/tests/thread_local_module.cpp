// A library with thread-local storage, loaded by the test programs' guard test on demand.
extern "C" int ThreadLocalModuleCount() {
    static thread_local int calls = 0;
    return ++calls;
}
