// Every test executable keeps the shared libraries it loads until it exits. A test that ends
// its graphics or sound makes the library close the driver it loaded, and the next test of the
// same process loads it again; memory that the closed driver pointed at from its own data would
// then look lost to the leak checker, which can no longer see that data. Defined in the
// executable, this dlclose is the one every library calls.
extern "C" int dlclose(void*) noexcept {
    return 0;
}
